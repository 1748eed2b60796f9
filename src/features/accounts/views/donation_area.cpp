/*
 * Chooses once, in the constructor, between a fixed notice chip and a donation area, from the
 * owner's and viewer's ids. The donation area is a two-page stack that showSupport switches
 * between ring and button whenever the owner's profile changes. A click on the button opens a
 * fresh DonationDialog for that owner.
 */
#include "features/accounts/views/donation_area.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/views/donation_dialog.h"
#include "ui/activity_spinner.h"
#include "ui/await_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/panel_icon.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace hl {

const QString DonationArea::notSetUpText = QStringLiteral("후원기능이 설정되지 않았습니다");
const QString DonationArea::buttonLabel = QStringLiteral("buy me a coffee");

// A missing owner becomes an empty m_ownerId. That value goes unused, since only the path through
// buildSupport reads the member and it is taken only with an owner.
DonationArea::DonationArea(ProviderContainer &providers, std::optional<QString> ownerId,
                           std::optional<QString> viewerId, QWidget *parent)
    : QWidget(parent), m_providers(providers), m_ownerId(ownerId.value_or(QString()))
{
    // Must exist before the build calls below, which add their widget through layout().
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Compares the optionals themselves: with an owner but no viewer id they differ, so such a
    // reader gets the donation area.
    if (!ownerId || ownerId == viewerId)
        buildChip();
    else
        buildSupport();
}

void DonationArea::buildChip()
{
    auto *chip = new QWidget(this);
    chip->setObjectName(QStringLiteral("supportChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setStyleSheet(theme::styleSheet(
        QStringLiteral("#supportChip { background: %1; border-radius: 12px; } QLabel { color: %2; }"),
        {theme::accentTint, theme::accentStrong}));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    auto *info = new QLabel(chip);
    info->setPixmap(panelIcon(PanelIcon::Info, theme::accentStrong).pixmap(16, 16));
    row->addWidget(info);
    auto *notice = new QLabel(notSetUpText, chip);
    notice->setObjectName(QStringLiteral("supportNotice"));
    row->addWidget(notice);
    layout()->addWidget(chip);
}

void DonationArea::buildSupport()
{
    m_support = new QStackedWidget(this);
    m_support->setObjectName(QStringLiteral("supportArea"));
    auto *ring = new CustomLoadingIndicator(m_support);
    ring->spinner()->setColour(theme::textOnDark);
    auto *donate = new QPushButton(panelIcon(PanelIcon::Coffee, theme::textOnDark), buttonLabel, m_support);
    donate->setObjectName(buttonLabel);
    donate->setFixedSize(185, 35);
    donate->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 15px; font-weight: bold; }"),
        {theme::accent, theme::textOnDark}));
    connect(donate, &QPushButton::clicked, this, &DonationArea::openDonation);
    // The order sets the page numbers showSupport relies on: ring 0, button 1.
    m_support->addWidget(ring);
    m_support->addWidget(donate);
    layout()->addWidget(m_support);
    // m_owner holds the watch. Its callback uses this object and m_support, so the stack is built
    // first.
    m_owner = m_providers.watch(userProfileProvider(m_ownerId), [this] { showSupport(); });
    // Shows the state the profile has already; the watch above covers later changes.
    showSupport();
}

void DonationArea::showSupport()
{
    // A profile that fails to load is not reported here: the ring simply stays.
    const AsyncValue<UserProfileModel> owner = m_providers.read(userProfileProvider(m_ownerId));
    // A profile may keep an earlier value while it reloads or after a failure, so a value alone is
    // not enough: in both cases the ring comes back.
    const bool loaded = owner.hasValue() && !owner.isLoading() && !owner.hasError();
    m_support->setCurrentIndex(loaded ? 1 : 0);
    // The stack is resized with its page, so the small ring does not hold the button's full 185 by
    // 35 space in the header.
    m_support->setFixedSize(loaded ? QSize(185, 35) : QSize(70, 30));
}

void DonationArea::openDonation()
{
    // Owned by the top-level window rather than this area, which also gives the dialog the window
    // size it scales itself to. The empty callback means its manage button would only close it.
    auto *dialog = new DonationDialog(m_providers, m_ownerId, {}, window());
    // Each click builds a new dialog, so a closed one must not pile up under the window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    spawn(this, awaitDialog(dialog), QStringLiteral("Donation dialog failed: "));
}

} // namespace hl

#include "moc_donation_area.cpp"
