/*
 * Presents a creator's profile with a way to donate, as a stack of three pages: loading, error and
 * card. The constructor builds all the widgets once, then watches the profile; render picks the
 * page on each change and showProfileCard refills the card's widgets. The donation address is not
 * stored but worked out from the current profile, both when the card is filled and when the button
 * is clicked. Either button on the card closes the dialog.
 */
#include "features/accounts/views/donation_dialog.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/view_models/donation_link.h"
#include "features/accounts/views/author_avatar.h"
#include "ui/custom_loading_indicator.h"
#include "ui/panel_icon.h"
#include "ui/theme_style.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace hl {

const QString DonationDialog::buttonLabel = QStringLiteral("Buy me a Coffee");
const QString DonationDialog::manageLabel = QStringLiteral("후원기능 관리하기");
const QString DonationDialog::noDonationText = QStringLiteral("아직 후원 방법이 등록되지 않았습니다.");

namespace {

// Word wrap lets long names and notices grow downwards instead of widening the narrow dialog.
QLabel *label(const QString &text, const QString &style, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setStyleSheet(style);
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

// Builds the error page and hands its message label back through `text`, so that render can fill
// it in later; the label starts empty. Its close button rejects the dialog, while the card's
// buttons accept it.
QWidget *errorView(QLabel *&text, QDialog *dialog)
{
    auto *view = new QWidget(dialog);
    auto *column = new QVBoxLayout(view);
    auto *mark = new QLabel(view);
    mark->setPixmap(panelIcon(PanelIcon::ErrorMark, theme::danger).pixmap(48, 48));
    mark->setAlignment(Qt::AlignCenter);
    text = label(QString(), theme::styleSheet(QStringLiteral("color: %1;"), {theme::textOnDark}), view);
    auto *close = new QPushButton(QStringLiteral("닫기"), view);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addStretch();
    column->addWidget(mark);
    column->addWidget(text);
    column->addWidget(close, 0, Qt::AlignCenter);
    column->addStretch();
    return view;
}

} // namespace

DonationDialog::DonationDialog(ProviderContainer &providers, QString creatorId,
                               std::function<void()> onManage, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_creatorId(std::move(creatorId))
    , m_onManage(std::move(onManage))
{
    setObjectName(QStringLiteral("donationDialog"));
    setStyleSheet(theme::styleSheet(QStringLiteral("#donationDialog, #donationCard { background: %1; }"),
                                    {theme::nightSurface}));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the content follow the dialog's width, so the card scrolls only when it does not fit.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("donationCard"));
    scroll->setWidget(content);
    // Shows one page at a time; render switches by widget, so the order in which pages are added
    // does not matter to it.
    m_states = new QStackedLayout(content);

    m_loading = new CustomLoadingIndicator(content);
    // Also sets m_errorText, which render writes to.
    m_error = errorView(m_errorText, this);

    m_card = new QWidget(content);
    auto *card = new QVBoxLayout(m_card);
    card->setContentsMargins(24, 24, 24, 24);
    card->setSpacing(12);
    card->addWidget(label(QStringLiteral("다음 작성자에게 후원합니다"),
                          theme::styleSheet(QStringLiteral("color: %1;"), {theme::faintText}), m_card));
    m_avatar = new AuthorAvatar(m_providers, 96, m_card);
    card->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_name = label(QString(),
                   theme::styleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 18px;"),
                                     {theme::textOnDark}),
                   m_card);
    m_email = label(QString(), theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryTextOnDark}),
                    m_card);
    card->addWidget(m_name);
    card->addWidget(m_email);

    // This notice and the donation button below are alternatives: showProfileCard shows exactly
    // one of them.
    m_noDonation = new QWidget(m_card);
    m_noDonation->setStyleSheet(
        theme::styleSheet(QStringLiteral("background: %1; border-radius: 8px;"), {theme::darkSurface}));
    auto *noDonationRow = new QHBoxLayout(m_noDonation);
    auto *info = new QLabel(m_noDonation);
    info->setPixmap(panelIcon(PanelIcon::Info, theme::secondaryTextOnDark).pixmap(20, 20));
    noDonationRow->addWidget(info);
    auto *noDonationLabel = new QLabel(noDonationText, m_noDonation);
    noDonationLabel->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::softTextOnDark}));
    noDonationLabel->setWordWrap(true);
    noDonationRow->addWidget(noDonationLabel, 1);
    card->addWidget(m_noDonation);

    m_donate = new QPushButton(panelIcon(PanelIcon::Coffee, theme::onAccent), buttonLabel, m_card);
    m_donate->setFixedSize(200, 50);
    m_donate->setStyleSheet(
        theme::styleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold;"
                                         " border-radius: 8px; }"),
                          {theme::accent, theme::onAccent}));
    connect(m_donate, &QPushButton::clicked, this, &DonationDialog::donate);
    card->addWidget(m_donate, 0, Qt::AlignHCenter);

    auto *notice =
        label(QStringLiteral("📌 후원은 외부 금융 플랫폼을 통한 송금으로 이루어지며, 본 플랫폼은 후원 과정에 "
                             "직접 관여하거나 대금을 수령하지 않습니다."),
              theme::styleSheet(QStringLiteral("color: %1; font-size: 11px; font-style: italic;"),
                                {theme::faintText}),
              m_card);
    card->addWidget(notice);

    m_manage = new QPushButton(manageLabel, m_card);
    m_manage->setFlat(true);
    m_manage->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::linkOnDark}));
    connect(m_manage, &QPushButton::clicked, this, &DonationDialog::manage);
    card->addWidget(m_manage, 0, Qt::AlignHCenter);
    card->addStretch();

    m_states->addWidget(m_loading);
    m_states->addWidget(m_error);
    m_states->addWidget(m_card);

    // Takes 30% of the parent window's width and at most 560 of its height: a 1200 by 800 window
    // gives 360 by 560, a 1000 by 500 one gives 300 by 500. Without a parent there is nothing to
    // measure, and the layout's own size applies.
    if (parent) {
        const QSize window = parent->window()->size();
        setMaximumSize(int(window.width() * 0.3), window.height());
        resize(int(window.width() * 0.3), qMin(window.height(), 560));
    }
    // Comes after all the widgets, because the callback runs render, which touches the pages,
    // labels and buttons.
    m_profile = m_providers.watch(userProfileProvider(m_creatorId), [this] { render(); });
    // Picks the first page from the profile's present state, without waiting for a change.
    render();
}

// Reads the profile afresh at each call. Without a value, or with the donation flag off, the
// result is an empty and so invalid QUrl; an account name left over while the flag is off is not
// used.
QUrl DonationDialog::donationUrl() const
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_creatorId));
    if (!profile.hasValue() || !profile.value().hasBuyMeACoffee)
        return {};
    return donationPageUrl(profile.value().buyMeACoffeeName.value_or(QString()));
}

void DonationDialog::render()
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_creatorId));
    // Loading is deliberately not tested here: a profile that reloads with its earlier value keeps
    // the card on screen. An error wins over an earlier value, though, and moves on to the error
    // page.
    if (profile.hasValue() && !profile.hasError()) {
        showProfileCard();
        return;
    }
    if (profile.hasError()) {
        m_errorText->setText(QStringLiteral("사용자 정보를 불러오는 데 실패했습니다: ") +
                             profile.errorText());
        m_states->setCurrentWidget(m_error);
        return;
    }
    // Left for the case with neither a value nor an error: the first load.
    m_states->setCurrentWidget(m_loading);
}

void DonationDialog::showProfileCard()
{
    // value() needs a profile to be there; render, the only caller, has just checked that.
    const UserProfileModel profile = m_providers.read(userProfileProvider(m_creatorId)).value();
    m_avatar->setProfile(profile);
    m_name->setText(profile.userName);
    m_email->setText(profile.email);
    // Without an account name there is no page to open: shown as not set up.
    const bool canDonate = donationUrl().isValid();
    // Both widgets are set on every pass, so the card follows a profile whose donation setting
    // changes while the dialog is open.
    m_noDonation->setVisible(!canDonate);
    m_donate->setVisible(canDonate);
    const std::optional<backend::User> user = currentUser(m_providers);
    // Shown to the creator alone; with nobody signed in the optional is empty and the button stays
    // hidden.
    m_manage->setVisible(user && user->id() == m_creatorId);
    // Switched last, so the card appears with its texts and buttons already filled in.
    m_states->setCurrentWidget(m_card);
}

void DonationDialog::donate()
{
    // Worked out at the click, so it follows the profile as it is now and not as it was when the
    // card was last drawn.
    const QUrl url = donationUrl();
    // A page that does not open is not the dialog's concern; it closes either way.
    if (isOpenableLink(url))
        QDesktopServices::openUrl(url);
    accept();
}

void DonationDialog::manage()
{
    // Copied to a local so that the call below does not depend on the dialog's members once
    // accept() has closed it.
    const std::function<void()> onManage = m_onManage;
    accept();
    // Callers may leave the callback out, and calling an empty std::function would throw. It runs
    // after the dialog is closed, so whatever it opens does not compete with it.
    if (onManage)
        onManage();
}

} // namespace hl

#include "moc_donation_dialog.cpp"
