#pragma once

#include <QString>

namespace hl::backend {

// Direction and null placement of one order key; both are always sent, so the order never depends
// on server defaults. `referencedTable` orders an embedded list instead of the rows themselves.
struct OrderOptions
{
    bool ascending = true;
    bool nullsFirst = false;
    QString referencedTable;
};

} // namespace hl::backend
