#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace hl::test {

// One server-sent event: an optional "event:" line, one "data:" line of compact JSON, a blank line.
QByteArray sseEvent(const QJsonObject &data, const QByteArray &eventName = {});
QByteArray compactJson(const QJsonObject &object);

} // namespace hl::test
