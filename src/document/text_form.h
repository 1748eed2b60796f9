#pragma once

#include <QJsonValue>
#include <QString>

namespace hl::document {

// A JSON value as the product prints it: texts bare, maps as "{key: value, ...}", lists as
// "[a, b]", whole numbers without a fraction, null as "null". Operation maps print "insert" first
// and "attributes" second, the order the editor writes them, so searches over a printed document
// see what the user's note looked like; other keys follow in key order.
QString textForm(const QJsonValue &value);

} // namespace hl::document
