#pragma once

#include "backend/supabase_client.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace hl {
class SecretStore;
}

namespace hl::test {

// The app's own backend client and the process's provider container, as the app's windows use them,
// over the local backend. Each session starts signed out on a new client; when it ends, the container
// goes with everything built over that client (windows using it must be gone by then). One session at
// a time.
class AppSession
{
public:
    // Sessions and reset-link verifiers are kept in memory, or in `secretFile` when given, so that a
    // later client (a later run of the app) finds them.
    explicit AppSession(const QString &secretFile = {});
    ~AppSession();

    // Signed in as `email`, on a client whose backend has stopped answering: every call fails for
    // want of an answer.
    static std::unique_ptr<AppSession>
    signedInUnreachable(const QString &email, const QString &password = QStringLiteral("password123"));

    // Signed out, on a client of a stand-in at `backend` (a fake of one of its services).
    static std::unique_ptr<AppSession> at(const QUrl &backend);

    AppSession(const AppSession &) = delete;
    AppSession &operator=(const AppSession &) = delete;

    backend::SupabaseClient &client() { return *m_client; }

    void signIn(const QString &email, const QString &password = QStringLiteral("password123"));
    QString signedInUserId() const;

private:
    AppSession(const QUrl &url, std::unique_ptr<SecretStore> store);

    std::unique_ptr<backend::SupabaseClient> m_client;
};

// A confirmed account with its profile row; returns the user id.
QString createAccount(const QString &email, const QString &userName,
                      const QString &password = QStringLiteral("password123"));

// The link of the last password-reset mail sent to `email`, as the browser hands it back to the app
// ("app://…/reset-password?code=…"); empty when there is none.
QString mailedResetLink(const QString &email);

} // namespace hl::test
