#pragma once

#include <QString>

namespace hl::backend {

// One page of a bucket listing. `sortColumn` is one of name, created_at, updated_at,
// last_accessed_at; `search` keeps the entries whose name starts with that text (ignoring case).
struct SearchOptions
{
    int limit = 100;
    int offset = 0;
    QString sortColumn = QStringLiteral("name");
    bool ascending = true;
    QString search;
};

} // namespace hl::backend
