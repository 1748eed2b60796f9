/*
 * Decides which of four pages a conversation window shows: loading, profile error, lock or the
 * open conversation. Session and profile changes, window deactivation and a right PIN all lead to
 * render, which reads the providers again and picks the page. m_locked and m_passed carry the lock
 * between calls: while m_passed is false the profile sets m_locked, and after a right PIN it no
 * longer does. The message pane exists only as long as render allows it, so locking, a profile
 * error or another user removes it instead of hiding it.
 */
#include "features/messages/views/conversation_screen.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/messages/view_models/message_lock_view_model.h"
#include "features/messages/view_models/message_view_model.h"
#include "features/messages/views/conversation_pane.h"
#include "features/messages/views/message_alert.h"
#include "features/messages/views/message_lock_overlay.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/remove_later.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace hl {

const QString ConversationScreen::profileErrorText = QStringLiteral("error");
const QString ConversationScreen::pinCheckFailedLead = QStringLiteral("비밀번호를 확인하지 못했습니다: ");

namespace {

QWidget *headerBar(const QString &userName, QLabel *partnerEmail, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("conversationHeader"));
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 10, 16, 10);
    auto *avatar = new QLabel(QStringLiteral("👤"), header);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(40, 40);
    // A radius of 20 on a 40 by 40 label makes a circle.
    avatar->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 20px;").arg(theme::lightBlue.name()));
    layout->addWidget(avatar);
    auto *names = new QVBoxLayout;
    auto *title = new QLabel(userName, header);
    title->setObjectName(QStringLiteral("conversationTitle"));
    // Plain text keeps Qt from reading markup in a name; the email below gets the same treatment.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    names->addWidget(title);
    partnerEmail->setObjectName(QStringLiteral("partnerEmail"));
    partnerEmail->setTextFormat(Qt::PlainText);
    partnerEmail->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hint.name()));
    names->addWidget(partnerEmail);
    layout->addLayout(names, 1);
    return header;
}

// Whether the window now active is `window` or a dialog it opened (a question, an alert): focus
// that stays with the conversation's own windows does not lock it.
bool activeWithin(const QObject *window)
{
    // Dialogs are reached through their parents, so a dialog must be parented to a widget of this
    // window to count as part of it. With no active window in the application the loop does not
    // run and the answer is false.
    for (const QObject *widget = QApplication::activeWindow(); widget; widget = widget->parent()) {
        if (widget == window)
            return true;
    }
    return false;
}

} // namespace

ConversationScreen::ConversationScreen(ProviderContainer &providers, QString userName, QString chatRoomId,
                                       QString currentUserId, QString partnerId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userName(std::move(userName))
    , m_chatRoomId(std::move(chatRoomId))
    , m_launchUserId(std::move(currentUserId))
    , m_partnerId(std::move(partnerId))
    , m_partnerEmail(new QLabel(this))
    , m_body(new QStackedLayout)
    , m_loading(new CustomLoadingIndicator(this))
    , m_error(new QLabel(this))
    , m_lock(new MessageLockOverlay(this))
    , m_open(new QWidget(this))
{
    setObjectName(QStringLiteral("ConversationScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerBar(m_userName, m_partnerEmail, this));
    m_error->setObjectName(QStringLiteral("conversationProfileError"));
    m_error->setAlignment(Qt::AlignCenter);
    auto *openLayout = new QVBoxLayout(m_open);
    openLayout->setContentsMargins(0, 0, 0, 0);
    // The casts give the list one element type, which the range needs. The first page added is the
    // one a stacked layout shows, so loading is on show until render chooses.
    for (QWidget *page : {m_loading, static_cast<QWidget *>(m_error), static_cast<QWidget *>(m_lock), m_open})
        m_body->addWidget(page);
    layout->addLayout(m_body, 1);

    connect(m_lock, &MessageLockOverlay::pinSubmitted, this, [this](const QString &pin) {
        spawn(this, checkPassword(pin), QStringLiteral("Error checking the message lock: "));
    });
    // The profile watches are not set here: render starts them through followUser once it knows
    // the user.
    m_auth = m_providers.watch(authStateProvider, [this] { render(); });
    render();
}

ConversationScreen::~ConversationScreen() = default;

// Moves the page to another user, or to none for an empty id. The same id returns at once, which
// keeps the pane and the entered PIN through the many renders that change neither.
void ConversationScreen::followUser(const QString &userId)
{
    if (userId == m_viewerId)
        return;
    closePane();
    // Set before the watches are made, so that a render coming from one of them finds this user
    // already followed.
    m_viewerId = userId;
    // A PIN entered by one user must not open the page for the next.
    m_passed = false;
    m_profile = userId.isEmpty() ? Subscription()
                                 : m_providers.watch(userProfileProvider(userId), [this] { render(); });
    m_partner = userId.isEmpty() || m_partnerId.isEmpty()
                    ? Subscription()
                    : m_providers.watch(userProfileProvider(m_partnerId), [this] { render(); });
}

void ConversationScreen::render()
{
    const auto auth = m_providers.read(authStateProvider);
    // A session that is loading or failed counts as no user, so the pane is closed and the loading
    // page shown.
    const std::optional<backend::User> user = auth.hasValue() ? *auth.valueOrNull() : std::nullopt;
    followUser(user ? user->id() : QString());
    if (m_viewerId.isEmpty()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (!m_partnerId.isEmpty()) {
        const auto partner = m_providers.read(userProfileProvider(m_partnerId));
        // The partner's profile only fills the header; while it is missing or failed the email is
        // blank and the conversation goes on.
        m_partnerEmail->setText(partner.hasValue() ? partner.valueOrNull()->email : QString());
    }
    const auto profile = m_providers.read(userProfileProvider(m_viewerId));
    if (profile.hasError()) {
        closePane();
        m_error->setText(profileErrorText);
        m_body->setCurrentWidget(m_error);
        return;
    }
    // Unlike an error, a profile without a value leaves an existing pane alone, so the
    // conversation returns as it was once the value is there.
    if (!profile.hasValue()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // Once the PIN was entered, the profile no longer locks or unlocks the page until it locks again.
    if (!m_passed)
        m_locked = profile.valueOrNull()->hasMessageLock;
    if (m_locked) {
        // Closed, not just covered, so that no message stays in a widget behind the lock.
        closePane();
        m_body->setCurrentWidget(m_lock);
        return;
    }
    openPane();
    m_body->setCurrentWidget(m_open);
}

void ConversationScreen::openPane()
{
    // render comes here on every profile change; without this check each one would rebuild the
    // pane and lose the scroll position and the text being written.
    if (m_pane)
        return;
    m_pane = new ConversationPane(m_providers, m_chatRoomId, m_viewerId, m_open);
    m_open->layout()->addWidget(m_pane);
    // Read marks follow what the user was shown, unlocked.
    connect(m_pane, &ConversationPane::newestShown, this, [this](std::optional<qint64> messageId) {
        spawn(this, m_providers.notifier(messageProvider(m_chatRoomId))->markRead(messageId),
              QStringLiteral("Error updating last read at: "),
              QStringLiteral("메시지를 읽음으로 표시하지 못했습니다. 연결을 확인해 주세요."));
    });
}

void ConversationScreen::closePane()
{
    removeLater(m_pane);
    // Cleared right away, so that a later openPane builds a new pane and does not take the
    // departing one for open.
    m_pane = nullptr;
}

void ConversationScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Activation events go to the top-level window, which is settled only once the page is shown.
    // If the page is later shown in another window, the filter moves there and is not installed
    // twice.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool ConversationScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow) {
        if (event->type() == QEvent::WindowDeactivate && !activeWithin(m_watchedWindow)) {
            // The window losing focus locks it again at once when it knows of a lock. Either way the
            // profile is asked again, and says whether the lock is on now: the user may have set or
            // removed the PIN in the main window meanwhile.
            if (m_locked || m_passed)
                m_locked = true;
            // Must be cleared before render, which then takes the lock from the profile already
            // held and can cover the messages without waiting for the reload.
            m_passed = false;
            render();
            reloadLock();
        } else if (event->type() == QEvent::WindowActivate) {
            // A PIN set while the window was away locks it on coming back.
            reloadLock();
        }
    }
    // Events are only observed here; the window still handles them itself.
    return QWidget::eventFilter(watched, event);
}

void ConversationScreen::reloadLock()
{
    if (m_viewerId.isEmpty())
        return;
    spawn(this, m_providers.notifier(usersProvider(m_viewerId))->refreshProfile(),
          QStringLiteral("Error reading the message lock: "),
          QStringLiteral("메시지 잠금 설정을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
}

// Ends in one of three ways: a failed check shows a message bar, a refused PIN shows an alert, and
// a right PIN opens the conversation. Only the last clears the typed PIN.
QCoro::Task<void> ConversationScreen::checkPassword(QString pin)
{
    const QPointer<ConversationScreen> self(this);
    m_lock->setChecking(true);
    MessageLockAnswer answer;
    QString failure;
    try {
        answer = co_await m_providers.notifier(messageLockProvider)->verify(pin);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // Done before the outcomes are told apart, so that the overlay leaves its checking state after
    // a failure or refusal too.
    m_lock->setChecking(false);
    if (!failure.isNull()) {
        showMessageBar(this, pinCheckFailedLead + failure, {.severity = Severity::Failure});
        co_return;
    }
    if (!answer.ok()) {
        const QString refusal = MessageLockViewModel::refusalText(answer);
        co_await showMessageAlert(this, MessageLockViewModel::wrongPinTitle, refusal);
        co_return;
    }
    // Both flags are needed before render: m_passed stops the profile, which still reports a lock,
    // from setting m_locked again, and for that same reason m_locked has to be cleared by hand.
    m_locked = false;
    m_passed = true;
    m_lock->clearPin();
    render();
}

} // namespace hl

#include "moc_conversation_screen.cpp"
