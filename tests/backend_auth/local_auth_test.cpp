/*
 * Builds clients and raw API objects that share one network access manager and take their address
 * and key from the running local backend, and reads where a mailed link redirects.
 */
#include "local_auth_test.h"

#include "support/backend/http_exchange.h"
#include "support/backend/local_backend.h"

#include <QUuid>

using hl::test::LocalBackend;

QString LocalAuthTest::uniqueEmail()
{
    // In a version 4 UUID the first 12 of the 32 hex digits are random.
    return QStringLiteral("user-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

std::unique_ptr<hl::backend::AuthClient> LocalAuthTest::makeClient(hl::SecretStore &store)
{
    return std::make_unique<hl::backend::AuthClient>(&m_network, LocalBackend::instance().url(),
                                                     LocalBackend::instance().anonKey(), &store);
}

hl::backend::AuthApi LocalAuthTest::api()
{
    return hl::backend::AuthApi(&m_network, LocalBackend::instance().url(),
                                LocalBackend::instance().anonKey());
}

QUrl LocalAuthTest::follow(const QUrl &link)
{
    const hl::test::HttpReply reply = hl::test::exchange(m_network, "GET", link);
    if (reply.status != 303)
        return {};
    return QUrl::fromEncoded(reply.header("Location"), QUrl::StrictMode);
}
