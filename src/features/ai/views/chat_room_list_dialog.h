#pragma once

#include "base/state/subscription.h"

#include <QDialog>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace hl {

class ProviderContainer;

// "Chat History": the user's AI chat rooms as llmChatRoomProvider holds them (it does not load them),
// redrawn while open as the provider changes. Picking a room closes the dialog, then hands on its id.
class ChatRoomListDialog : public QDialog
{
    Q_OBJECT
public:
    ChatRoomListDialog(ProviderContainer &providers, std::function<void(const QString &)> onChatRoomSelected,
                       QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    QWidget *roomEntry(const QString &id, const QString &title, const QString &date);

    ProviderContainer &m_providers;
    std::function<void(const QString &)> m_onChatRoomSelected;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    Subscription m_rooms;
};

} // namespace hl
