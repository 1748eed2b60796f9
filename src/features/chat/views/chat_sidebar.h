#pragma once

#include "base/state/subscription.h"
#include "features/ai/models/llm_chat_model.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace hl {

class ChatRoomListModel;
class CommandViewModel;
class ProviderContainer;
class RowView;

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
    RowView *savedList() const { return m_savedView; }
    RowView *recentList() const { return m_recentView; }

    // Where the options menu of a room opens: its left edge and top edge inside an overlay of
    // `overlay` size, for an anchor at the room's right middle.
    static QPoint menuPosition(const QPoint &anchor, const QSize &overlay);

    // What a room's failed deletion says, before the error, while the question is asked again.
    static const QString deleteFailedLead;

    QCoro::Task<void> _renameChatRoom(int index);
    QCoro::Task<void> _deleteChatRoom(int index);
    QCoro::Task<void> _deleteSelectedChatRooms();
    QCoro::Task<void> _performBackgroundDeletion(QSet<QString> roomIds);

private:
    void render();
    void renderMultiSelectButton();
    // Draws the rooms and the button again when the multi-select mode or the ticked rooms changed.
    void followSelection();
    void onRoomClicked(const QModelIndex &index);
    void _showChatRoomOptionsMenu(int index, const QRect &room);
    std::optional<LlmChatModel> recentRoomAt(int index) const;

    ProviderContainer &m_providers;
    std::shared_ptr<CommandViewModel> m_page;
    Subscription m_rooms;
    QPushButton *m_newChat;
    QPushButton *m_spaces;
    QToolButton *m_savedToggle;
    // Each group of rooms shows its loading indicator, its status line or its rooms.
    QWidget *m_savedList;
    QWidget *m_savedLoading;
    QLabel *m_savedStatus;
    ChatRoomListModel *m_savedRooms;
    RowView *m_savedView;
    QWidget *m_multiSelect;
    QWidget *m_recentList;
    QWidget *m_recentLoading;
    QLabel *m_recentStatus;
    ChatRoomListModel *m_recentRooms;
    RowView *m_recentView;
    bool m_savedExpanded = false;
    QString m_selection;
    QString m_multiSelectShown;
};

} // namespace hl
