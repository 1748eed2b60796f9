#pragma once

#include "core/service.h"

#include <QtGlobal>

#include <memory>

namespace hl::localbackend {

class AccountRoutes;
class AdminRoutes;
class EmailLinks;
class MailOutbox;
class RecoveryRoutes;
class SessionIssuer;
class TokenRoutes;

// E-mail and password accounts at /auth/v1: sign-up (confirmed at once, or by a mailed link when the
// backend runs with --confirm-email), the password, refresh-token and PKCE grants, password
// recovery, the current user, logout, and deleting an account with the service key. Mail is written
// to the data folder's outbox. Access tokens live HL_JWT_EXPIRY seconds (default 3600).
class AuthService : public Service
{
public:
    AuthService();
    ~AuthService() override;

    void start(Backend &backend) override;

    static qint64 accessTokenLifetime();

private:
    std::unique_ptr<SessionIssuer> m_issuer;
    std::unique_ptr<MailOutbox> m_outbox;
    std::unique_ptr<EmailLinks> m_links;
    std::unique_ptr<AccountRoutes> m_accounts;
    std::unique_ptr<TokenRoutes> m_tokens;
    std::unique_ptr<RecoveryRoutes> m_recovery;
    std::unique_ptr<AdminRoutes> m_admin;
};

} // namespace hl::localbackend
