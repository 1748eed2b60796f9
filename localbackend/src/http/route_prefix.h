#pragma once

#include <QRegularExpression>
#include <QString>

namespace hl::localbackend {

// The literal text every path a route pattern matches from its start begins with ("/rest/v1/" for
// "^/rest/v1/([^/]+)$"), so that the gateway can pass over a route with a string comparison instead
// of running its expression. Empty when the pattern gives no such guarantee (it ignores case, or it
// holds an alternative).
QString literalPrefix(const QRegularExpression &pattern);

} // namespace hl::localbackend
