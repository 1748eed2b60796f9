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

// The options of every level a request names, in the order it first names them. A request names
// none or a few, so they are found by walking a short list: a hash would cost each request an
// allocation of more than a kilobyte, more than all its lookups.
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
    bool contains(QStringView path) const;
    void remove(QStringView path);
    qsizetype size() const { return m_levels.size(); }

    QList<Level>::const_iterator begin() const { return m_levels.cbegin(); }
    QList<Level>::const_iterator end() const { return m_levels.cend(); }

private:
    const Level *find(QStringView path) const;

    QList<Level> m_levels;
};

} // namespace hl::localbackend::rest
