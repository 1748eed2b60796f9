#pragma once

#include "features/accounts/view_models/signed_in_profile_watch.h"

#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace hl {

class DonationSettingsWidget;
class ExpandableSection;
class GoogleCalendarSection;
class LoadFailedView;
class ProviderContainer;
class SettingsProfileCard;
class SettingsRow;

// The settings page: the signed-in user's profile card and, in one scrolling column, the user's posts,
// the Google Calendar link, donations, notices, customer support, licences and account deletion. A
// spinner stands in while nobody is signed in or the profile loads; a failed load shows the error's text
// and offers to read the profile again.
class SettingScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SettingScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    SettingsProfileCard *profileCard() const { return m_profileCard; }
    ExpandableSection *connectionSection() const { return m_connection; }
    GoogleCalendarSection *googleSection() const { return m_google; }
    DonationSettingsWidget *donationSettings() const { return m_donation; }
    SettingsRow *row(const QString &title) const;
    // The failure shown in place of the page, or null while it loads or shows the page.
    LoadFailedView *shownFailure() const;

private:
    void render();
    void buildPage();
    void editProfile();
    void showMyPosts();
    void showCustomerSupport();
    void showLicences();
    void deleteAccount();

    ProviderContainer &m_providers;
    QStackedWidget *m_states;
    LoadFailedView *m_failed;
    QWidget *m_page;
    QVBoxLayout *m_column;
    SettingsProfileCard *m_profileCard = nullptr;
    ExpandableSection *m_connection = nullptr;
    GoogleCalendarSection *m_google = nullptr;
    DonationSettingsWidget *m_donation = nullptr;
    QString m_builtFor;
    SignedInProfileWatch m_user;
};

} // namespace hl
