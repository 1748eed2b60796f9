#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace hl {

// A JSON value written the plain way a model reads it: lists as "[a, b]", maps as "{key: value}",
// texts unquoted. A note holding the line Hello becomes "[{insert: Hello\n}]".
QString plainListText(const QJsonArray &list);
QString plainValueText(const QJsonValue &value);

} // namespace hl
