/*
 * Shows the settings page of the signed-in user, or a loading or failure page in its place. A
 * change of the user or profile calls render, which picks the page, has buildPage make the
 * sections when the user differs from the one they were built for, and passes the profile to the
 * card. The rows lead to methods that open dialogs as spawned tasks. Account deletion is the
 * longest of these: it asks, deletes, and then reports a failure or goes to the login route,
 * checking after each wait that the page still exists.
 */
#include "features/settings/views/setting_screen.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/account_deletion.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/views/user_profile_screen.h"
#include "features/settings/views/customer_support_dialog.h"
#include "features/settings/views/donation_settings_widget.h"
#include "features/settings/views/expandable_section.h"
#include "features/settings/views/google_calendar_section.h"
#include "features/settings/views/license_dialog.h"
#include "features/settings/views/message_lock_panel.h"
#include "features/settings/views/my_posts_screen.h"
#include "features/settings/views/settings_profile_card.h"
#include "features/settings/views/settings_row.h"
#include "router/navigator.h"
#include "router/navigator_provider.h"
#include "ui/await_dialog.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/load_failed_view.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

// The values are indexes into m_states, so they must match the order in which the constructor adds
// the pages.
enum PageState { PageLoading, PageFailed, PageShown };

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    // The plain line takes its colour from WindowText.
    palette.setColor(QPalette::WindowText, theme::lightGrey);
    line->setPalette(palette);
    return line;
}

} // namespace

SettingScreen::SettingScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_states(new QStackedWidget(this))
    , m_failed(new LoadFailedView)
    , m_page(new QWidget)
    , m_column(new QVBoxLayout(m_page))
    , m_user(providers, [this] { render(); })
{
    setObjectName(QStringLiteral("SettingScreen"));
    // Only starts another read; the result arrives through the callback given to m_user, which
    // calls render.
    connect(m_failed, &LoadFailedView::retryRequested, this, [this] {
        spawn(this, m_user.readAgain(), QStringLiteral("Error reading the profile again: "),
              QStringLiteral("사용자 정보를 불러오지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });

    auto *scroll = new QScrollArea;
    scroll->setWidget(m_page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_column->setContentsMargins(24, 16, 24, 24);
    m_column->setSpacing(0);

    m_states->addWidget(new CustomLoadingIndicator);
    m_states->addWidget(m_failed);
    m_states->addWidget(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_states);

    // Comes last because render switches between the pages added above and may fill m_column
    // through buildPage.
    render();
}

// Finds a row by its exact title, at any depth below the page, so rows inside sections count too.
// The result is null when no row matches, as before the page is first built.
SettingsRow *SettingScreen::row(const QString &title) const
{
    for (SettingsRow *row : m_page->findChildren<SettingsRow *>()) {
        if (row->text() == title)
            return row;
    }
    return nullptr;
}

LoadFailedView *SettingScreen::shownFailure() const
{
    return m_states->currentWidget() == m_failed ? m_failed : nullptr;
}

void SettingScreen::render()
{
    // With no user id the loading page is shown whatever the profile holds, so an error is not
    // reported for a user who is not known yet.
    if (m_user.userId().isEmpty()) {
        m_states->setCurrentIndex(PageLoading);
        return;
    }
    const AsyncValue<UserProfileModel> profile = m_user.profile();
    // A failed write leaves the profile's last value beside its error (the write's message said so):
    // the page goes on showing it. Only a load that never gave a value shows the error instead.
    if (!profile.hasValue()) {
        if (profile.hasError()) {
            m_failed->setText(errorText(profile.error()));
            m_states->setCurrentIndex(PageFailed);
        } else {
            m_states->setCurrentIndex(PageLoading);
        }
        return;
    }
    // Has to come before setProfile, since buildPage creates the card. For the same user the
    // sections stay and just the card gets the new profile; a different id, say u2 after u1,
    // replaces them all.
    if (m_builtFor != m_user.userId())
        buildPage();
    m_profileCard->setProfile(profile.value());
    m_states->setCurrentIndex(PageShown);
}

void SettingScreen::buildPage()
{
    // Built once per signed-in user: the sections keep what the user is typing across profile changes.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // Taking an item out of the layout hands over the item but leaves its widget a child of
        // m_page, so both need removing. The widget goes through deleteLater because it may still
        // be handling an event. The stretch at the end has no widget, and there only the item is
        // deleted.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Records whom the sections belong to, which stops the next render for this user from building
    // them again.
    m_builtFor = m_user.userId();
    m_profileCard = new SettingsProfileCard(m_providers, m_page);
    m_google = new GoogleCalendarSection(m_providers);
    m_connection = new ExpandableSection(QStringLiteral("🖥"), QStringLiteral("내 연결"), m_google, m_page);
    m_donation = new DonationSettingsWidget(m_providers, m_user.userId(), m_page);
    // Makes a row and connects its click to a method of this screen. A null action is allowed and
    // leaves the row without a connection, as for the notices row below.
    const auto entry = [this](const QString &icon, const QString &title, void (SettingScreen::*action)()) {
        auto *row = new SettingsRow(icon, title, SettingsRow::Trailing::Forward, m_page);
        if (action)
            connect(row, &SettingsRow::clicked, this, action);
        return row;
    };

    m_column->addWidget(m_profileCard);
    m_column->addWidget(divider(m_page));
    m_column->addWidget(
        entry(QStringLiteral("📚"), QStringLiteral("내가 쓴 글 목록"), &SettingScreen::showMyPosts));
    m_column->addWidget(new ExpandableSection(QStringLiteral("🔒"), QStringLiteral("메시지 보안설정"),
                                              new MessageLockPanel(m_providers, m_user.userId()), m_page));
    m_column->addWidget(m_connection);
    m_column->addWidget(m_donation);
    m_column->addWidget(entry(QStringLiteral("🔔"), QStringLiteral("공지사항"), nullptr));
    m_column->addWidget(
        entry(QStringLiteral("🎧"), QStringLiteral("고객센터"), &SettingScreen::showCustomerSupport));
    m_column->addWidget(
        entry(QStringLiteral("🪪"), QStringLiteral("라이선스"), &SettingScreen::showLicences));
    m_column->addWidget(
        entry(QStringLiteral("👤"), QStringLiteral("계정 삭제하기"), &SettingScreen::deleteAccount));
    m_column->addStretch();
    // Connected on each build, since the card is new each time; the connection of the former card
    // ends when that card is deleted.
    connect(m_profileCard, &SettingsProfileCard::editRequested, this, &SettingScreen::editProfile);
}

void SettingScreen::editProfile()
{
    UserProfileScreen::showFor(m_providers, this);
}

void SettingScreen::showMyPosts()
{
    auto *screen = new MyPostsScreen(m_providers, this);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // A page of its own: as large as the window it covers.
    if (const QWidget *top = window())
        screen->resize(top->size());
    // The task outlasts this method and ends when the dialog is closed; the dialog then deletes
    // itself, so no pointer to it is kept.
    spawn(this, awaitDialog(screen), QStringLiteral("My posts: "));
}

void SettingScreen::showCustomerSupport()
{
    auto *dialog = new CustomerSupportDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    spawn(this, awaitDialog(dialog), QStringLiteral("Customer support: "));
}

void SettingScreen::showLicences()
{
    auto *dialog = new LicenseDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    spawn(this, awaitDialog(dialog), QStringLiteral("Licences: "));
}

void SettingScreen::deleteAccount()
{
    // The lambda captures nothing on purpose: the lambda object is gone when deleteAccount
    // returns, while its coroutine may still be waiting. What it needs comes in as parameters,
    // with the guarded pointer copied into the coroutine's frame and the container held by
    // reference.
    auto run = [](QPointer<SettingScreen> self, ProviderContainer &providers) -> QCoro::Task<void> {
        const bool confirmed = co_await ConfirmDeleteDialog::ask(
            self, QStringLiteral("계정 삭제"),
            QStringLiteral("정말로 계정을 삭제하시겠습니까? 이 작업은 되돌릴 수 없습니다."));
        // The page may have been deleted while the question was open, and the container is
        // borrowed from it, so the deletion starts only if the page is still there.
        if (!confirmed || !self)
            co_return;
        std::exception_ptr failure;
        // Stays false unless the deletion reports success. If it returns false without throwing,
        // the user stays on this page and no notice is shown.
        bool deleted = false;
        try {
            deleted = co_await deleteSignedInAccount(providers);
        } catch (...) {
            // The exception is kept so that the notice can be built after the handler. The log
            // line is written in either case, while the notice needs a page to appear on.
            failure = std::current_exception();
            printWarning(QStringLiteral("Account deletion failed: ") + errorText(failure));
        }
        if (failure) {
            if (self)
                showNotice(self,
                           Notice::failure(failureShownText(
                               QStringLiteral("계정을 삭제하지 못했습니다. 다시 시도해 주세요."), failure)));
            co_return;
        }
        // The page lent the container: once the page is gone, so may be the container.
        if (deleted && self)
            providers.read(navigatorProvider)->go(QStringLiteral("/login"));
    };
    // run receives a guarded pointer, not a plain one, because its waits can outlive this screen.
    spawn(this, run(QPointer<SettingScreen>(this), m_providers), QStringLiteral("Account deletion: "));
}

} // namespace hl

#include "moc_setting_screen.cpp"
