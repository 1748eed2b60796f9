#pragma once

#include "rest/query_syntax.h"

#include <QString>
#include <QStringList>

namespace hl::localbackend::rest {

// Parsers for the REST query language. Malformed input throws RestError (400, PGRST100) naming
// what failed to parse.

// `name`, `"quoted.name"`, `data->phones->0->>number`
Field parseField(const QString &text);
// The select= list.
QList<SelectItem> parseSelect(const QString &text);
// A top-level filter value: `[not.]op[(modifier)].value`. The value is taken verbatim.
Filter parseOperation(Field field, const QString &text);
// The value of or= / and=: `(cond,cond,...)`, conditions possibly nested and negated.
Condition parseLogicTree(Condition::Kind kind, bool negated, const QString &text);
// The value of order=.
QList<OrderTerm> parseOrder(const QString &text);
// `"a","b",c` as in columns= and on_conflict=.
QStringList parseNameList(const QString &text);

} // namespace hl::localbackend::rest
