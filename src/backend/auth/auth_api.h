#pragma once

#include "backend/client/backend_connection.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

namespace hl::backend {

// The auth service's endpoints under /auth/v1, one call each, without any client state. Every call
// gives the answer's JSON object or throws AuthException.
class AuthApi
{
public:
    AuthApi(QNetworkAccessManager *network, QUrl baseUrl, QString anonKey);

    void setTimeout(std::chrono::milliseconds timeout);

    QCoro::Task<QJsonObject> signUp(QString email, QString password, QJsonObject data);
    // POST /token?grant_type=<grantType> ("password", "refresh_token", "pkce").
    QCoro::Task<QJsonObject> token(QString grantType, QJsonObject body);
    QCoro::Task<> recover(QString email, QString codeChallenge, QString redirectTo);
    QCoro::Task<QJsonObject> updateUser(QString accessToken, QJsonObject attributes);
    QCoro::Task<QJsonObject> user(QString accessToken);
    // scope: "local", "global" or "others".
    QCoro::Task<> logout(QString accessToken, QString scope);

private:
    // verb and path are literals: a coroutine keeps only the pointers.
    QCoro::Task<QJsonObject> call(const char *verb, const char *path, QByteArray query, QJsonObject body,
                                  QString accessToken) const;

    BackendConnection m_connection;
};

} // namespace hl::backend
