/*
 * Shows the lock switch with either the current PIN to confirm or the new PIN fields, and leaves
 * the decisions to MessageLockSettings. The panel keeps no lock state of its own: render() reads
 * the switch and the edit permission from the settings whenever they report a change. The user's
 * profile seeds those settings once. verify() and save() run as coroutines that disable their
 * button while waiting and check that the panel still exists before touching it.
 */
#include "features/settings/views/message_lock_panel.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/messages/view_models/message_lock_settings.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

namespace {

QLineEdit *pinField(const QString &label, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    return field;
}

// An outcome with an empty message shows nothing, whether it failed or not.
void tell(QWidget *where, const MessageLockSettings::Outcome &outcome)
{
    if (!outcome.message.isEmpty())
        showMessageBar(where, outcome.message,
                       {.severity = outcome.failed ? Severity::Failure : Severity::Info});
}

} // namespace

MessageLockPanel::MessageLockPanel(ProviderContainer &providers, QString userId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userId(std::move(userId))
    , m_settings(new MessageLockSettings(providers, this))
    , m_switch(new QCheckBox(QStringLiteral("메시지 보안"), this))
    , m_current(pinField(QStringLiteral("현재 비밀번호"), this))
    , m_verify(new QPushButton(QStringLiteral("비밀번호 확인"), this))
    , m_new(pinField(QStringLiteral("새 비밀번호"), this))
    , m_confirmation(pinField(QStringLiteral("새 비밀번호 확인"), this))
    , m_save(new QPushButton(QStringLiteral("Save"), this))
{
    m_switch->setObjectName(QStringLiteral("messageLockSwitch"));
    QFont switchFont = m_switch->font();
    switchFont.setPixelSize(15);
    switchFont.setWeight(QFont::DemiBold);
    m_switch->setFont(switchFont);
    m_verify->setObjectName(QStringLiteral("messageLockVerify"));
    m_save->setObjectName(QStringLiteral("messageLockSave"));

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_switch);
    column->addWidget(m_current);
    column->addWidget(m_verify, 0, Qt::AlignLeft);
    column->addWidget(m_new);
    column->addWidget(m_confirmation);
    column->addWidget(m_save, 0, Qt::AlignLeft);

    connect(m_settings, &MessageLockSettings::changed, this, &MessageLockPanel::render);
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        tell(this, m_settings->toggleMessageLock(on));
        // Asks the settings rather than using `on`, since their state after the call is what
        // counts. When the lock ends up off, a half-typed new PIN is dropped.
        if (!m_settings->lockSwitch()) {
            m_new->clear();
            m_confirmation->clear();
        }
        // Needed even if the settings did not change: the click has already flipped the check box,
        // and this brings it back in line with them.
        render();
    });
    connect(m_verify, &QPushButton::clicked, this, &MessageLockPanel::verify);
    connect(m_save, &QPushButton::clicked, this, &MessageLockPanel::save);
    // The watch must be stored before takeProfileOnce() is called, because that call resets it
    // when the profile is already loaded. In the reverse order the watch would stay active and a
    // later profile change would seed the settings again.
    m_profile = m_providers.watch(usersProvider(m_userId), [this] { takeProfileOnce(); });
    takeProfileOnce();
    render();
}

void MessageLockPanel::takeProfileOnce()
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(usersProvider(m_userId));
    // While the profile is loading or has failed, the watch stays in place, so a value that comes
    // later still seeds the settings.
    if (!profile.hasValue())
        return;
    // Once: later profile changes leave the panel's state alone.
    m_profile.reset();
    m_settings->initialize(profile.value().hasMessageLock);
}

void MessageLockPanel::render()
{
    const bool on = m_settings->lockSwitch();
    const bool mayEdit = m_settings->editPermission();
    m_switch->setChecked(on);
    // The current PIN is asked for only when the lock is on and editing is not yet permitted. Lock
    // on with permission shows the new PIN fields and "Save", and so does lock off, whatever the
    // permission.
    const bool confirming = on && !mayEdit;
    m_current->setVisible(confirming);
    m_verify->setVisible(confirming);
    m_new->setVisible(!confirming);
    m_confirmation->setVisible(!confirming);
    m_save->setVisible(!confirming);
}

void MessageLockPanel::verify()
{
    // Keeps a second click from starting another check while this one waits.
    m_verify->setEnabled(false);
    // The PIN is passed by value, so the coroutine's frame owns the text as it stood at the click,
    // and typing during the wait does not alter what is checked.
    auto run = [](QPointer<MessageLockPanel> self, MessageLockSettings *settings,
                  QString pin) -> QCoro::Task<void> {
        const MessageLockSettings::Outcome outcome = co_await settings->verifyExistingPassword(pin);
        if (!self)
            co_return;
        self->m_verify->setEnabled(true);
        // A failed check leaves the typed PIN in place for correction.
        if (!outcome.failed)
            self->m_current->clear();
        tell(self, outcome);
    };
    spawn(this, run(QPointer<MessageLockPanel>(this), m_settings, m_current->text()),
          QStringLiteral("Message lock: "),
          QStringLiteral("비밀번호를 확인하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
}

void MessageLockPanel::save()
{
    m_save->setEnabled(false);
    // As in verify(), the arguments are copies in the coroutine's frame, so both PINs are the ones
    // typed when "Save" was clicked.
    auto run = [](QPointer<MessageLockPanel> self, MessageLockSettings *settings, QString pin,
                  QString confirmation) -> QCoro::Task<void> {
        const MessageLockSettings::Outcome outcome =
            co_await settings->saveMessageLockPassword(pin, confirmation);
        if (!self)
            co_return;
        self->m_save->setEnabled(true);
        // All three fields are emptied, the current PIN included although it may be hidden, so no
        // PIN stays behind in the panel after a successful save. A failure keeps the input.
        if (!outcome.failed) {
            self->m_current->clear();
            self->m_new->clear();
            self->m_confirmation->clear();
        }
        tell(self, outcome);
    };
    spawn(this, run(QPointer<MessageLockPanel>(this), m_settings, m_new->text(), m_confirmation->text()),
          QStringLiteral("Message lock: "),
          QStringLiteral("메시지 잠금 비밀번호를 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
}

} // namespace hl

#include "moc_message_lock_panel.cpp"
