#pragma once

#include <QJsonObject>
#include <QString>

namespace hl::localbackend::credentials {

// The address as accounts are keyed: trimmed and lower-cased. Throws AuthRefusal
// (validation_failed) when it does not look like an e-mail address.
QString normalisedEmail(const QString &email);
// Throws AuthRefusal 422 weak_password (with its reasons) for a password under 6 characters or over
// 72 bytes, and validation_failed when there is none.
void checkPasswordStrength(const QString &password);
// Whether the password is longer than the hash reads (72 bytes): no account has such a password,
// and comparing it with a hash would look only at its start.
bool isLongerThanHashed(const QString &password);
// The request body as a JSON object; throws AuthRefusal 400 bad_json otherwise.
QJsonObject requestObject(const QByteArray &body);

} // namespace hl::localbackend::credentials
