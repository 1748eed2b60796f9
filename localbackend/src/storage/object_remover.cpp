/*
 * Deletes object rows as the caller and then removes the files that belonged to them. The names
 * are checked before the transaction opens, and the rows the delete returns decide which files go,
 * so a name the caller may not delete leaves its file untouched. Files are set aside before the
 * commit and finished after it.
 */
#include "storage/object_remover.h"

#include "db/transaction.h"
#include "http/http_request.h"
#include "storage/object_files.h"
#include "storage/object_name.h"
#include "storage/staged_file_removal.h"
#include "storage/storage_error.h"
#include "storage/storage_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hl::localbackend {

namespace {

constexpr qsizetype maxNames = 1000;

QJsonArray requestedNames(const QByteArray &body)
{
    const QJsonValue prefixes = QJsonDocument::fromJson(body).object().value(QLatin1String("prefixes"));
    if (!prefixes.isArray())
        throw StorageError::invalidRequest(
            QStringLiteral("The body needs a \"prefixes\" list of object names"));
    const QJsonArray names = prefixes.toArray();
    if (names.size() > maxNames)
        throw StorageError::invalidRequest(QStringLiteral("At most 1000 objects can be removed at once"));
    // An element that is not a string reads as an empty name, which checkedObjectName refuses. One
    // bad name thus rejects the whole request before anything is deleted.
    for (const QJsonValue &name : names)
        checkedObjectName(name.toString());
    return names;
}

} // namespace

ObjectRemover::ObjectRemover(StorageParts parts) : m_parts(parts)
{
}

HttpResponse ObjectRemover::remove(const HttpRequest &request) const
{
    return answerStorageRequest([&] {
        const QString bucket = checkedBucketId(request.captures.value(0));
        const QJsonArray names = requestedNames(request.body);
        Transaction transaction(m_parts.pool, storageCaller(request, m_parts.codec),
                                Transaction::Access::ReadWrite, {request.method, request.path.toUtf8()});
        // The storage schema refuses deletes from anyone but this service.
        transaction.exec("select set_config('storage.allow_delete_query', 'true', true)");
        // A name listed twice still deletes and returns its row once. json_agg over no rows gives
        // null, so coalesce turns that into an empty list and the answer stays an array.
        const PgResult removed = transaction.exec(
            "with removed as (delete from storage.objects where bucket_id = $1 "
            "and name in (select jsonb_array_elements_text($2::jsonb)) "
            "returning id, bucket_id, name, owner, owner_id, metadata, created_at, updated_at, "
            "last_accessed_at, version) "
            "select coalesce(json_agg(removed), '[]'::json) from removed",
            {bucket, names});
        const QJsonArray rows = QJsonDocument::fromJson(removed.bytes(0, 0)).array();

        StagedFileRemoval files;
        for (const QJsonValue &row : rows)
            files.setAside(m_parts.files.filePath(row.toObject().value(QLatin1String("id")).toString()));
        // finish must stay behind the commit: if the commit throws, control leaves before finish,
        // and the rows still need their bytes.
        transaction.commit();
        files.finish();
        return HttpResponse::json(200, rows);
    });
}

} // namespace hl::localbackend
