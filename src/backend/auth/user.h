#pragma once

#include <QJsonObject>
#include <QString>

namespace hl::backend {

// The auth service's user record. Keeps the whole JSON so that a stored session gives back every
// field the server sent, including ones this app does not read.
class User
{
public:
    // Throws AuthException when the object has no id.
    static User fromJson(const QJsonObject &json);

    QString id() const;
    // Null when the account has no e-mail address.
    QString email() const;
    QString role() const;
    QJsonObject userMetadata() const;
    QJsonObject appMetadata() const;
    const QJsonObject &toJson() const { return m_json; }

    friend bool operator==(const User &, const User &) = default;

private:
    explicit User(QJsonObject json);

    QJsonObject m_json;
};

} // namespace hl::backend
