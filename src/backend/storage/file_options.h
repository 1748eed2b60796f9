#pragma once

#include <QString>

namespace hl::backend {

// How an object is stored: its MIME type (guessed from the name when empty), cache lifetime in
// seconds, and whether an existing object of that name may be replaced.
struct FileOptions
{
    QString contentType;
    QString cacheControl = QStringLiteral("3600");
    bool upsert = false;
};

} // namespace hl::backend
