#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace hl::localbackend {

// A request header's name in lower case, the way requests keep them. The names clients send with
// nearly every request come from one shared table, so reading a head makes no copy of them.
QByteArray lowerCaseHeaderName(QByteArrayView name);

// Whether `text` equals `lowerCase` (in lower case already) when read without regard to case.
bool equalsLowerCase(QByteArrayView text, QByteArrayView lowerCase);

} // namespace hl::localbackend
