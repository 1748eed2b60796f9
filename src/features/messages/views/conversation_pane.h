#pragma once

#include "base/state/subscription.h"
#include "features/messages/models/room_messages.h"

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QStackedLayout;

namespace hl {

class CustomLoadingIndicator;
class MessageDelegate;
class MessageInputBar;
class MessageListModel;
class MessageTailWindow;
class ProviderContainer;
class RowView;

// The open conversation: the room's messages, newest at the bottom, and the line to write in. Made
// only while the conversation is unlocked, so a locked window holds no message.
class ConversationPane : public QWidget
{
    Q_OBJECT
public:
    static const QString streamErrorLead;
    static const QString sendFailedLead;
    static const QString deleteQuestion;
    static const QString deleteTooLate;
    static const QString deleteFailedLead;
    // How long after its creation a message may still be deleted.
    static constexpr qint64 deleteWindowMs = 120000;

    ConversationPane(ProviderContainer &providers, QString chatRoomId, QString viewerId,
                     QWidget *parent = nullptr);
    ~ConversationPane() override;

    // Every message of the room; the list shows its newest ones through tailWindow().
    MessageListModel *model() const { return m_model; }
    MessageTailWindow *tailWindow() const { return m_window; }
    RowView *list() const { return m_list; }
    MessageInputBar *inputBar() const { return m_input; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The newest message now on show (none when the room is empty), whenever it changes: how far the
    // viewer has read.
    void newestShown(std::optional<qint64> messageId);

private:
    void showMessages();
    // Keeps the newest message in sight while the reader is at the bottom, as rows arrive and as
    // the list lays them out.
    void followNewest();
    // At the top of the list, brings older messages into it.
    void showOlderAtTop(int scrolled);
    QCoro::Task<void> onSubmitted(QString text);
    QCoro::Task<void> onDelete(QModelIndex shown);

    ProviderContainer &m_providers;
    QString m_chatRoomId;
    QString m_viewerId;
    MessageListModel *m_model;
    MessageTailWindow *m_window;
    MessageDelegate *m_delegate;
    RowView *m_list;
    CustomLoadingIndicator *m_loading;
    QLabel *m_error;
    QStackedLayout *m_stack;
    MessageInputBar *m_input;
    // The delivery on show: the next one of the same list is applied row by row.
    std::optional<RoomMessages> m_shown;
    std::optional<qint64> m_newestId;
    // Whether the reader is at the newest message: set by where the reader scrolls, not by rows
    // arriving or being laid out.
    bool m_followsNewest = true;
    int m_laidOutWidth = -1;
    bool m_layingOut = false;
    Subscription m_messages;
};

} // namespace hl
