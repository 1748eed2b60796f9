#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

namespace hl::localbackend {

class PgResult;

// One page of a bucket listing, one level deep below a prefix: objects with their rows, and
// sub-folders as entries whose id, times and metadata are null. Names are relative to the prefix.
struct ListRequest
{
    QString prefix; // without leading or trailing '/'
    int limit = 100;
    int offset = 0;
    QString sortColumn = QStringLiteral("name");
    bool ascending = true;
    QString search; // keeps entries whose name starts with it, ignoring case

    // Throws StorageError for a body that is not a JSON object or an unknown sort column.
    static ListRequest fromJson(const QByteArray &body);

    // What object names below the prefix start with ("" or "a/b/").
    QString folderPrefix() const;
    // From rows of (name, id, updated_at, created_at, last_accessed_at, metadata) below the prefix.
    QJsonArray entries(const PgResult &rows) const;
};

} // namespace hl::localbackend
