/*
 * Lets a user switch a donation link on or off and enter the account name for it, inside an
 * expandable section. The controls are filled from the user's profile the first time it is
 * available, after which the widget stops listening so that edits are not overwritten. The switch
 * decides whether the account fields show. Saving checks the input with donationSettingsProblem(),
 * then writes through the profile's view model in a coroutine that may outlive the widget, and
 * reports the result in a message bar.
 */
#include "features/settings/views/donation_settings_widget.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/view_models/donation_link.h"
#include "features/settings/view_models/donation_settings_rules.h"
#include "features/settings/views/expandable_section.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// Used for both the sample name and the sample address in the hint, so the two agree.
const QString exampleAccount = QStringLiteral("yourname");

// The text is taken as HTML, so plain text has to be escaped before it gets here, as span() does.
QLabel *smallRichText(const QString &html, QWidget *parent)
{
    auto *label = new QLabel(html, parent);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

// Escapes the text, so characters such as an ampersand show as themselves. Black and bold give the
// style color:#000000;font-weight:bold; and without bold the second part is empty. All three
// values go in through one arg() call, so a %1 inside the text is not replaced in turn.
QString span(const QColor &colour, const QString &text, bool bold = false)
{
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(colour.name(), bold ? QStringLiteral("font-weight:bold;") : QString(), text.toHtmlEscaped());
}

} // namespace

// The controls are made without parents and get them when they are put into layouts. m_section
// starts as null because it needs the finished content, which is assembled further down.
DonationSettingsWidget::DonationSettingsWidget(ProviderContainer &providers, QString userId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userId(std::move(userId))
    , m_switch(new QCheckBox(QStringLiteral("Buy Me A Coffee 계정 연결")))
    , m_name(new QLineEdit)
    , m_accountFields(new QWidget)
    , m_save(new QPushButton(QStringLiteral("Save")))
    , m_section(nullptr)
{
    m_switch->setObjectName(QStringLiteral("donationSwitch"));
    QFont switchFont = m_switch->font();
    switchFont.setPixelSize(15);
    switchFont.setWeight(QFont::DemiBold);
    m_switch->setFont(switchFont);
    m_name->setObjectName(QStringLiteral("donationAccountName"));
    m_name->setAccessibleName(QStringLiteral("Buy Me A Coffee 계정명"));
    m_save->setObjectName(QStringLiteral("donationSave"));

    const QUrl home = donationServiceHome();
    const QUrl example = donationPageUrl(exampleAccount);
    auto *hint =
        smallRichText(span(theme::grey, QStringLiteral("📌 ")) +
                          span(theme::text, QStringLiteral("계정명만 입력하세요"), true) +
                          span(theme::grey, QStringLiteral(" 예: ") + exampleAccount + QStringLiteral(" (") +
                                                example.toString() + QStringLiteral(")의 경우")),
                      m_accountFields);
    // The link target is the fully encoded address, while the shown one is the readable form. Both
    // go in through a single arg() call, so an escape such as %20 in the address is not mistaken
    // for a place marker.
    auto *signUp = smallRichText(span(theme::text, QStringLiteral("계정이 없으신가요?"), true) +
                                     span(theme::grey, QStringLiteral(" 여기에서 새 계정을 만드세요: ")) +
                                     QStringLiteral("<a href=\"%1\" style=\"color:%2;\">%3</a>")
                                         .arg(home.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                              theme::blue.name(), home.toString().toHtmlEscaped()),
                                 m_accountFields);
    signUp->setObjectName(QStringLiteral("donationSignUp"));
    signUp->setAlignment(Qt::AlignCenter);
    // QLabel does not open links by itself unless told to, so a click ends up here, and an address
    // that isOpenableLink() refuses does nothing.
    connect(signUp, &QLabel::linkActivated, this, [](const QString &link) {
        const QUrl url(link);
        if (isOpenableLink(url))
            QDesktopServices::openUrl(url);
    });
    auto *fields = new QVBoxLayout(m_accountFields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(m_name);
    fields->addWidget(hint);
    fields->addWidget(signUp);
    // Hidden until the profile or the user turns the switch on.
    m_accountFields->hide();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(m_switch);
    column->addWidget(m_accountFields);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(m_save);
    saveRow->addStretch();
    column->addLayout(saveRow);

    m_section = new ExpandableSection(QStringLiteral("💝"), QStringLiteral("후원 설정"), content, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_section);

    connect(m_switch, &QCheckBox::toggled, this, &DonationSettingsWidget::showAccountFields);
    connect(m_save, &QPushButton::clicked, this, &DonationSettingsWidget::save);
    // The subscription is stored before the first attempt to read the profile. If the profile is
    // already there, takeProfileOnce() ends the subscription at once; in the opposite order it
    // would stay alive, and the next profile change would overwrite the user's edits.
    m_profile = m_providers.watch(usersProvider(m_userId), [this] { takeProfileOnce(); });
    takeProfileOnce();
}

// Does nothing while the profile is loading or has failed, and keeps the subscription, so a later
// change gets another try.
void DonationSettingsWidget::takeProfileOnce()
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(usersProvider(m_userId));
    if (!profile.hasValue() || profile.hasError())
        return;
    // Once: later changes of the profile leave what the user is editing alone.
    m_profile.reset();
    m_switch->setChecked(profile.value().hasBuyMeACoffee);
    m_name->setText(profile.value().buyMeACoffeeName.value_or(QString()));
    // toggled is emitted only when the state changes, so this call covers a profile that leaves
    // the switch as it was.
    showAccountFields();
}

// Only hides the fields; a name typed earlier stays in the line edit and is back when the switch
// is turned on again.
void DonationSettingsWidget::showAccountFields()
{
    m_accountFields->setVisible(m_switch->isChecked());
}

// Stops at the first problem, before anything is disabled or written.
void DonationSettingsWidget::save()
{
    const bool enabled = m_switch->isChecked();
    if (const std::optional<QString> problem = donationSettingsProblem(enabled, m_name->text())) {
        showMessageBar(this, *problem, {.severity = Severity::Failure});
        return;
    }
    // The check trims its own copy, so the name is trimmed again here: " my_name " is saved as
    // "my_name". With the switch off no name is passed, whatever the field holds.
    const std::optional<QString> name =
        enabled ? std::optional<QString>(m_name->text().trimmed()) : std::nullopt;
    // Prevents a second save while this one runs; the coroutine enables the button again after
    // success and failure alike.
    m_save->setEnabled(false);
    // Captures nothing and takes all it needs as parameters: these are copied into the coroutine's
    // frame, while captures would live in this local lambda, which is gone once save() returns.
    // The QPointers turn null if the widget or the view model is destroyed meanwhile.
    auto write = [](QPointer<DonationSettingsWidget> self, QPointer<UserViewModel> profile,
                    std::optional<QString> name, bool enabled) -> QCoro::Task<void> {
        QString failure;
        try {
            if (!profile)
                throw AppException(QStringLiteral("The profile is no longer loaded"));
            co_await profile->updateDonationSettings(name, enabled);
        } catch (...) {
            // Kept as text so that both outcomes go on to the same steps below; an empty text
            // stands for success.
            failure = errorText(std::current_exception());
        }
        // The widget may have been closed during the wait; then there is no button to enable and
        // nowhere to show a message.
        if (!self)
            co_return;
        self->m_save->setEnabled(true);
        if (failure.isEmpty())
            showMessageBar(self, QStringLiteral("후원 설정이 저장되었습니다."));
        else
            showMessageBar(self, QStringLiteral("후원 설정 저장 중 오류가 발생했습니다: ") + failure,
                           {.severity = Severity::Failure});
    };
    spawn(this,
          write(QPointer<DonationSettingsWidget>(this), m_providers.notifier(usersProvider(m_userId)), name,
                enabled),
          QStringLiteral("Donation settings: "));
}

} // namespace hl

#include "moc_donation_settings_widget.cpp"
