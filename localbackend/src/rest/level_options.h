#pragma once

#include "rest/query_syntax.h"

#include <QList>
#include <QString>
#include <QStringView>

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

// The options of every level a request names. Most requests name only the top level's, which are
// kept in place; those of embeds follow in a short list, in the order first named, found by
// walking it: a hash would cost each request an allocation of more than a kilobyte, more than all
// its lookups.
class QueryOptions
{
public:
    struct Level
    {
        QString path;
        LevelOptions options;
    };

    // The options of `path`, added empty when the request had named none for it.
    LevelOptions &operator[](QStringView path);
    // The options of `path`; empty ones when the request named none.
    const LevelOptions &value(QStringView path) const;
    void remove(QStringView path);
    // The levels of embedded resources the request named options for.
    const QList<Level> &embedded() const { return m_embedded; }

private:
    LevelOptions m_top;
    QList<Level> m_embedded;
};

} // namespace hl::localbackend::rest
