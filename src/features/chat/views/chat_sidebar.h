#pragma once

#include "base/state/subscription.h"
#include "features/ai/models/llm_chat_model.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hl {

class CommandViewModel;
class ProviderContainer;

// The room column of the chat page: "Start New Chat", the Spaces entry, the collapsible "Saved"
// rooms, and the "Recents" rooms with their options menu (rename, delete) and the multi-select mode
// that deletes several rooms at once.
class ChatSidebar : public QWidget
{
    Q_OBJECT
public:
    ChatSidebar(ProviderContainer &providers, std::shared_ptr<CommandViewModel> page,
                QWidget *parent = nullptr);

    // The rooms of each group as shown, in list order.
    QList<LlmChatModel> savedRooms() const;
    QList<LlmChatModel> recentRooms() const;
    QPushButton *newChatButton() const { return m_newChat; }
    QPushButton *spacesButton() const { return m_spaces; }
    QToolButton *savedToggle() const { return m_savedToggle; }
    QWidget *multiSelectButton() const { return m_multiSelect; }
    QList<QWidget *> recentTiles() const;

    // Where the options menu of a tile opens: its left edge and top edge inside an overlay of
    // `overlay` size, for an anchor at the tile's right middle.
    static QPoint menuPosition(const QPoint &anchor, const QSize &overlay);

    QCoro::Task<void> _renameChatRoom(int index);
    QCoro::Task<void> _deleteChatRoom(int index);
    QCoro::Task<void> _deleteSelectedChatRooms();
    QCoro::Task<void> _performBackgroundDeletion(QSet<QString> roomIds);

private:
    void render();
    void renderMultiSelectButton();
    // Draws the tiles again when the multi-select mode or the ticked rooms changed.
    void followSelection();
    void _showChatRoomOptionsMenu(int index, QWidget *tile);
    std::optional<LlmChatModel> recentRoomAt(int index) const;

    ProviderContainer &m_providers;
    std::shared_ptr<CommandViewModel> m_page;
    Subscription m_rooms;
    QPushButton *m_newChat;
    QPushButton *m_spaces;
    QToolButton *m_savedToggle;
    QWidget *m_savedList;
    QVBoxLayout *m_savedLayout;
    QWidget *m_multiSelect;
    QVBoxLayout *m_recentLayout;
    QList<QWidget *> m_recentTiles;
    bool m_savedExpanded = false;
    QString m_selection;
};

} // namespace hl
