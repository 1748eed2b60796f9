#pragma once

#include "rest/query_syntax.h"

#include <QHash>
#include <QString>

#include <optional>

namespace hl::localbackend::rest {

// Filters, order and paging for one level of a read: "" is the top level, "roles" or
// "roles.actors" an embedded resource (by alias, else name).
struct LevelOptions
{
    QList<Condition> conditions;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};
using QueryOptions = QHash<QString, LevelOptions>;

} // namespace hl::localbackend::rest
