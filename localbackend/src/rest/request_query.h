#pragma once

#include "rest/level_options.h"
#include "rest/query_syntax.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace hl::localbackend::rest {

// A REST request's query string, parsed: what to select, the per-level filters, order and paging,
// and the write parameters. Throws RestError (400) on malformed parameters.
struct RequestQuery
{
    QList<SelectItem> select; // `*` when select= is absent
    bool selectGiven = false;
    QString selectText; // select= as given
    QueryOptions options;
    QStringList columns;                      // columns=
    QStringList onConflict;                   // on_conflict=
    QList<QPair<QString, QString>> arguments; // rpc GET: parameters named like the function's arguments

    static RequestQuery parse(const QList<QPair<QString, QString>> &items,
                              const QSet<QString> &argumentNames = {});

    // Every embed path the select list names ("" for the top level), to check that filters and
    // order refer to something selected.
    QSet<QString> levelPaths() const;
};

} // namespace hl::localbackend::rest
