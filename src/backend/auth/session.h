#pragma once

#include "backend/auth/user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <chrono>

namespace hl::backend {

// A signed-in session as the auth service hands it out and as it is kept between runs.
class Session
{
public:
    // Throws AuthException when the object is not a session (no tokens, no user). The expiry comes
    // from the access token's own `exp`, which is what the server enforces.
    static Session fromJson(const QJsonObject &json);
    // True when the object carries the tokens of a session (a sign-up may answer a bare user).
    static bool isSessionJson(const QJsonObject &json);

    QString accessToken() const { return m_accessToken; }
    QString refreshToken() const { return m_refreshToken; }
    QString tokenType() const { return m_tokenType; }
    qint64 expiresIn() const { return m_expiresIn; }
    QDateTime expiresAt() const { return m_expiresAt; }
    const User &user() const { return m_user; }

    Session withUser(User user) const;
    bool isExpiredAt(const QDateTime &now, std::chrono::seconds margin) const;
    QJsonObject toJson() const;

    friend bool operator==(const Session &, const Session &) = default;

private:
    Session(QJsonObject json, User user);

    QJsonObject m_json;
    QString m_accessToken;
    QString m_refreshToken;
    QString m_tokenType;
    qint64 m_expiresIn = 0;
    QDateTime m_expiresAt;
    User m_user;
};

} // namespace hl::backend
