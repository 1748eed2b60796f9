#pragma once

#include "backend/auth/auth_api.h"
#include "backend/auth/auth_client.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace hl {
class SecretStore;
}

// What the tests of the auth client share against the local backend's auth service: clients and
// the raw API over one network access manager, and the mailed links as a browser follows them.
class LocalAuthTest : public QObject
{
protected:
    // An address no earlier test used.
    static QString uniqueEmail();

    std::unique_ptr<hl::backend::AuthClient> makeClient(hl::SecretStore &store);
    hl::backend::AuthApi api();
    // What a browser does with a mailed link: one GET, then it goes where the redirect says (empty
    // when the answer is no redirect).
    QUrl follow(const QUrl &link);

    QNetworkAccessManager m_network;
};
