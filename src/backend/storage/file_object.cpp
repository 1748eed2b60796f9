/*
 * Copies a JSON entry into a FileObject field by field without failing: an absent, null or wrongly
 * typed value becomes an empty string or object, so an entry whose id is null counts as a folder
 * for isFolder().
 */
#include "backend/storage/file_object.h"

namespace hl::backend {

FileObject FileObject::fromJson(const QJsonObject &json)
{
    FileObject object;
    object.name = json.value(QLatin1String("name")).toString();
    object.id = json.value(QLatin1String("id")).toString();
    object.bucketId = json.value(QLatin1String("bucket_id")).toString();
    object.owner = json.value(QLatin1String("owner")).toString();
    object.createdAt = json.value(QLatin1String("created_at")).toString();
    object.updatedAt = json.value(QLatin1String("updated_at")).toString();
    object.lastAccessedAt = json.value(QLatin1String("last_accessed_at")).toString();
    object.metadata = json.value(QLatin1String("metadata")).toObject();
    return object;
}

} // namespace hl::backend
