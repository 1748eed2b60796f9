#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

#include <QUrl>

#include <functional>

namespace hl::localbackend {

class ConnectionPool;
class MailOutbox;
class RedirectTarget;
class SessionIssuer;
class Transaction;
struct PkceChallenge;

// One-time links mailed to an account's address, and GET /verify, where the browser brings them
// back: a recovery link signs the account in so that a new password can be set, a sign-up link
// confirms the address and signs in. The browser then goes on to the app's redirect with a code to
// exchange for the session (PKCE) or with the session itself in the fragment (implicit).
class EmailLinks
{
public:
    enum class Kind { Recovery, Signup };

    // siteUrl() gives the backend's own address; links point there.
    EmailLinks(ConnectionPool &pool, const SessionIssuer &issuer, const MailOutbox &outbox,
               std::function<QUrl()> siteUrl);

    // Stores a new token of `kind` for the user (only the newest link of a kind works) and the PKCE
    // flow when a challenge came; returns the link that carries the token.
    QUrl issue(Transaction &transaction, Kind kind, const QString &userId, const PkceChallenge &pkce,
               const RedirectTarget &redirect) const;
    // Mails the link and commits. Should the commit fail the mail goes again, as its link would
    // lead nowhere. Throws AppException when the mail cannot be written (nothing is committed then).
    void mailAndCommit(Transaction &transaction, Kind kind, const QString &email, const QUrl &link) const;

    HttpResponse verify(const HttpRequest &request) const;

private:
    QUrl verifyLink(const QString &token, Kind kind, const QUrl &redirect) const;

    ConnectionPool &m_pool;
    const SessionIssuer &m_issuer;
    const MailOutbox &m_outbox;
    std::function<QUrl()> m_siteUrl;
};

} // namespace hl::localbackend
