#pragma once

#include "base/state/subscription.h"
#include "router/views/shell_frame.h"

#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class CustomLoadingIndicator;
class MentionAlerts;
class NavigationRail;
class ProviderContainer;

// The frame of every signed-in page: the navigation rail beside the page. The logo opens the account
// menu (settings, sign-out); while the frame lives, each new mention of the signed-in user becomes a
// desktop notification. Until a user is known it shows only a loading indicator.
class MainNavigation : public ShellFrame
{
    Q_OBJECT
public:
    explicit MainNavigation(ProviderContainer &providers, QWidget *parent = nullptr);
    ~MainNavigation() override;

    NavigationRail *rail() const { return m_rail; }
    CustomLoadingIndicator *loadingIndicator() const { return m_loading; }

private:
    void build();
    void openAccountMenu();
    void confirmSignOut();
    QCoro::Task<void> signOut();
    void showLogoutError(const QString &error);

    ProviderContainer &m_providers;
    NavigationRail *m_rail;
    CustomLoadingIndicator *m_loading;
    Subscription m_authWatch;
    // Watched for the signed-in user and kept current; nothing of it is shown.
    Subscription m_newMessageWatch;
    QString m_newMessageUserId;
    bool m_mentionSubscriptionMade = false;
    std::unique_ptr<MentionAlerts> m_mentionAlerts;
};

} // namespace hl
