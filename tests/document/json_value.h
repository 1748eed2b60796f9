#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace hl::test {

// Any JSON text, scalars included, as a value; malformed text gives Undefined.
QJsonValue jsonValue(const QByteArray &text);

} // namespace hl::test
