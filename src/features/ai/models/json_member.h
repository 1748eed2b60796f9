#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>

namespace hl {

// The readers of the web-search answer records share these: the service leaves members out freely,
// but a member of the wrong kind means the answer is not what it claims to be.

// The text member `key`; absent or null gives the empty text, another kind throws AppException.
QString textMember(const QJsonObject &json, QStringView key);

} // namespace hl
