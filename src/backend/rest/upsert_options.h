#pragma once

#include <QString>

namespace hl::backend {

// `onConflict` names the unique columns ("a,b") that decide a duplicate; empty means the primary
// key. With `ignoreDuplicates` an existing row is kept instead of merged.
struct UpsertOptions
{
    QString onConflict;
    bool ignoreDuplicates = false;
};

} // namespace hl::backend
