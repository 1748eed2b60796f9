/*
 * Shows one room's message stream as a scrolling list and runs the sends and deletes the viewer
 * asks for. Each delivery goes through showMessages into m_model, and the list sees that model
 * through m_window, which lets older rows in as the reader reaches the top. m_followsNewest ties
 * the parts together: scrolling sets it, and deliveries, range changes and new widths read it to
 * decide whether to return to the bottom. Sends and deletes are coroutines that may outlive the
 * pane, so they check a QPointer after waiting.
 */
#include "features/messages/views/conversation_pane.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/messages/models/message_model.h"
#include "features/messages/view_models/message_view_model.h"
#include "features/messages/views/message_alert.h"
#include "features/messages/views/message_delegate.h"
#include "features/messages/views/message_input_bar.h"
#include "features/messages/views/message_list_model.h"
#include "features/messages/views/message_tail_window.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/row_view.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace hl {

const QString ConversationPane::streamErrorLead = QStringLiteral("error in message Stream Provider ");
const QString ConversationPane::sendFailedLead = QStringLiteral("메시지를 보내지 못했습니다: ");
const QString ConversationPane::deleteQuestion = QStringLiteral("메시지를 삭제하시겠습니까?");
const QString ConversationPane::deleteTooLate = QStringLiteral("삭제시간을 초과했습니다");
const QString ConversationPane::deleteFailedLead = QStringLiteral("메시지를 삭제하지 못했습니다: ");

ConversationPane::ConversationPane(ProviderContainer &providers, QString chatRoomId, QString viewerId,
                                   QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_chatRoomId(std::move(chatRoomId))
    , m_viewerId(std::move(viewerId))
    , m_model(new MessageListModel(this))
    , m_window(new MessageTailWindow(this))
    , m_delegate(new MessageDelegate(this))
    , m_list(new RowView(this))
    , m_loading(new CustomLoadingIndicator(this))
    , m_error(new QLabel(this))
    , m_stack(new QStackedLayout)
    , m_input(new MessageInputBar(this))
{
    setObjectName(QStringLiteral("conversationPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list->setObjectName(QStringLiteral("messageList"));
    m_list->setItemDelegate(m_delegate);
    m_window->setSourceModel(m_model);
    m_list->setModel(m_window);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_error->setObjectName(QStringLiteral("messageStreamError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_error);
    layout->addLayout(m_stack, 1);
    // The input bar is outside the stack, so it stays in place while the stack shows loading or an
    // error.
    layout->addWidget(m_input);

    connect(m_input, &MessageInputBar::submitted, this, [this](const QString &text) {
        spawn(this, onSubmitted(text), QStringLiteral("Error sending a message: "));
    });
    connect(m_list, &RowView::partClicked, this, [this](const QModelIndex &index, int part) {
        if (part == MessageDelegate::deletePart)
            spawn(this, onDelete(index), QStringLiteral("Error deleting a message: "));
    });
    QScrollBar *scroll = m_list->verticalScrollBar();
    // This slot is connected before the one that sets m_followsNewest, and Qt calls them in that
    // order.
    connect(scroll, &QScrollBar::valueChanged, this, &ConversationPane::showOlderAtTop);
    connect(scroll, &QScrollBar::valueChanged, this,
            [this, scroll](int value) { m_followsNewest = value == scroll->maximum(); });
    // When rows make the range grow, the value stays put and valueChanged is silent, so
    // m_followsNewest still tells where the reader was and the list can move to the new maximum.
    connect(scroll, &QScrollBar::rangeChanged, this, &ConversationPane::followNewest);
    // The viewport is watched, not the list, because a scroll bar coming or going changes the
    // viewport's width while the list keeps its size.
    m_list->viewport()->installEventFilter(this);
    // Watched before the first read, since the provider is released when nobody watches it.
    m_messages = m_providers.watch(messageStreamProvider(m_chatRoomId), [this] { showMessages(); });
    showMessages();
}

ConversationPane::~ConversationPane() = default;

bool ConversationPane::eventFilter(QObject *watched, QEvent *event)
{
    // A bubble's height depends on the list's width: rows measured at another width (before the
    // window took its size, or before the scroll bar came) would overlap, so they are laid out again
    // at once. A scroll bar coming or going while they are laid out changes the width again; the
    // layout then runs once more, at most twice, since a bar that comes and goes would never settle.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize && !m_layingOut &&
        m_list->viewport()->width() != m_laidOutWidth) {
        m_layingOut = true;
        for (int pass = 0; pass < 3 && m_list->viewport()->width() != m_laidOutWidth; ++pass) {
            // Noted before the layout runs: if the layout brings a scroll bar and the width goes
            // from 400 to 385, the loop condition sees the difference and lays out again.
            m_laidOutWidth = m_list->viewport()->width();
            m_list->doItemsLayout();
        }
        m_layingOut = false;
        followNewest();
    }
    return QWidget::eventFilter(watched, event);
}

void ConversationPane::followNewest()
{
    if (!m_followsNewest)
        return;
    QScrollBar *scroll = m_list->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

// Runs for every notification of the stream. An error is looked at first and wins over any value;
// m_shown is left alone by the error and loading pages, so a later delivery is still compared with
// what the model holds.
void ConversationPane::showMessages()
{
    const AsyncValue<RoomMessages> delivered = m_providers.read(messageStreamProvider(m_chatRoomId));
    if (delivered.hasError()) {
        const QString error = errorText(delivered.error());
        printWarning(streamErrorLead + error);
        m_error->setText(streamErrorLead + error);
        m_stack->setCurrentWidget(m_error);
        return;
    }
    if (!delivered.hasValue()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    const RoomMessages &messages = delivered.value();
    // The page is switched before the check for a repeated delivery, so the list also comes back
    // after an error or loading page when its rows are unchanged.
    m_stack->setCurrentWidget(m_list);
    if (m_shown && messages.isSameDelivery(*m_shown))
        return;
    const QList<MessageModel> &newestFirst = messages.all();
    printLine(QStringLiteral("Message list updated. Length: ") + QString::number(newestFirst.size()));
    const std::optional<qint64> newestId = newestFirst.isEmpty() ? std::nullopt : newestFirst.first().id;
    // What the viewer just sent brings the list to it, wherever the viewer had scrolled.
    if (m_newestId && newestId && newestId != m_newestId && newestFirst.first().senderId == m_viewerId)
        m_followsNewest = true;
    // Changes fit only on the delivery they were made from. The first delivery, a whole list or
    // one that does not follow m_shown replaces all rows instead.
    if (m_shown && !messages.isWhole() && messages.follows(*m_shown))
        m_model->applyChanges(messages.changes(), m_viewerId);
    else
        m_model->showMessages(newestFirst, m_viewerId);
    m_shown = messages;
    if (m_followsNewest)
        m_list->scrollToBottom();
    // With 7 as the newest id, a delivery that changes only older rows emits nothing, a new
    // message 8 emits 8, and deleting 8 emits 7 again. While the room is empty, each new delivery
    // emits none.
    if (newestId != m_newestId || !m_newestId) {
        m_newestId = newestId;
        Q_EMIT newestShown(newestId);
    }
}

void ConversationPane::showOlderAtTop(int scrolled)
{
    QScrollBar *scroll = m_list->verticalScrollBar();
    if (scrolled != scroll->minimum() || scroll->maximum() == scroll->minimum() || !m_window->hasOlder())
        return;
    // The rows on show stay where they were; the older ones come in above them.
    const int fromBottom = scroll->maximum() - scrolled;
    // The layout must run before the maximum is read again, or it would not count the new rows.
    // With a maximum of 900 and the reader at 0, fromBottom is 900; if the older rows raise the
    // maximum to 2100, the value becomes 1200 and the same rows stay in view.
    m_window->showOlder();
    m_list->doItemsLayout();
    scroll->setValue(scroll->maximum() - fromBottom);
}

QCoro::Task<void> ConversationPane::onSubmitted(QString text)
{
    // Locking the conversation closes the pane, which can happen while the send is running; no
    // member may be touched after the wait until this was checked.
    const QPointer<ConversationPane> self(this);
    m_input->setSending(true);
    MessageViewModel *writer = m_providers.notifier(messageProvider(m_chatRoomId));
    // Stays null on success, which is how the code after the wait tells the outcomes apart.
    QString failure;
    try {
        co_await writer->sendMessage(m_chatRoomId, text);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_input->setSending(false);
    if (!failure.isNull()) {
        // The text stays in the line, to be sent again.
        showMessageBar(this, sendFailedLead + failure, {.severity = Severity::Failure});
        co_return;
    }
    // Clears only the text that was sent; a line that reads differently by now is kept.
    if (m_input->text() == text)
        m_input->clear();
}

QCoro::Task<void> ConversationPane::onDelete(QModelIndex shown)
{
    // The list hands over a row of the window model, whose row numbers need not match those of
    // m_model.
    const QModelIndex index = m_window->mapToSource(shown);
    if (!index.isValid() || !m_model->rowAt(index.row()).own)
        co_return;
    const QPointer<ConversationPane> self(this);
    // Copied before the question is asked: deliveries go on while the dialog is open, and the
    // index could then point at another message or at none.
    const MessageRow message = m_model->rowAt(index.row());
    // Measured at the press of the cross, not at the answer.
    const qint64 elapsed = message.createdAt ? message.createdAt->msecsTo(QDateTime::currentDateTime()) : 0;
    const QString noDetails;
    const bool confirmed = co_await ConfirmDeleteDialog::ask(this, deleteQuestion, noDetails);
    if (!self || !confirmed)
        co_return;
    // A cross pressed 119000 ms after creation still deletes, however long the question stays
    // open; one pressed at 121000 ms gets the alert. A message without a creation time counts as 0
    // ms old.
    if (elapsed > deleteWindowMs) {
        co_await showMessageAlert(this, deleteTooLate, noDetails);
        co_return;
    }
    QString failure;
    try {
        co_await m_providers.notifier(messageProvider(m_chatRoomId))->deleteMessage(message.id);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Success needs nothing here, since the stream delivers the room again without the message.
    if (self && !failure.isNull())
        showMessageBar(this, deleteFailedLead + failure, {.severity = Severity::Failure});
}

} // namespace hl

#include "moc_conversation_pane.cpp"
