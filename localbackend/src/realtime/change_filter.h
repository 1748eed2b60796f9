#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl::localbackend {

// The one filter of a postgres_changes entry: "column=op.value" with op one of eq, neq, lt, lte,
// gt, gte, or "column=in.(a,b)". A value may be double-quoted (with \ escapes) when it holds the
// syntax's own characters. The comparison itself happens in the database, typed by the column.
struct ChangeFilter
{
    QString column;
    QString op;
    QStringList values;

    QJsonObject toJson() const;
    static std::optional<ChangeFilter> parse(const QString &text);
};

} // namespace hl::localbackend
