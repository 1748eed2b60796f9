/*
 * Turns an upload or update request into one row of storage.objects and one file named by that
 * row's id. The public methods only choose a mode; write() then takes the same path for each:
 * check the names, resolve the caller, parse the body, run the mode's SQL, and stage the bytes
 * under the id the SQL returned. The file is swapped in before the commit and finished after it,
 * so a failure up to and including the commit still finds the replaced file on disk.
 */
#include "storage/object_writer.h"

#include "db/transaction.h"
#include "http/http_request.h"
#include "storage/object_files.h"
#include "storage/object_name.h"
#include "storage/staged_file_write.h"
#include "storage/storage_error.h"
#include "storage/storage_request.h"
#include "storage/upload_body.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonObject>

namespace hl::localbackend {

namespace {

QJsonObject objectMetadata(const UploadBody &upload)
{
    // The MD5 of the bytes as 32 hex digits inside double quotes, so the quotes are part of the
    // stored value (34 characters).
    const QString eTag =
        u'"' + QString::fromLatin1(QCryptographicHash::hash(upload.bytes, QCryptographicHash::Md5).toHex()) +
        u'"';
    return {{QStringLiteral("eTag"), eTag},
            {QStringLiteral("size"), upload.bytes.size()},
            {QStringLiteral("mimetype"), upload.contentType},
            {QStringLiteral("cacheControl"), upload.cacheControl},
            {QStringLiteral("lastModified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
            {QStringLiteral("contentLength"), upload.bytes.size()},
            {QStringLiteral("httpStatusCode"), 200}};
}

// The uploader goes in `owner_id` (text, as the claims name it) and in the older uuid column `owner`.
const QByteArray insertSql = "insert into storage.objects (bucket_id, name, owner, owner_id, metadata) "
                             "values ($1, $2, nullif($3, '')::uuid, nullif($3, ''), $4::jsonb) returning id";
// The conflict branch leaves the id alone, so overwriting returns the existing row's id and
// write() lands on the file that row already has.
const QByteArray upsertSql =
    "insert into storage.objects (bucket_id, name, owner, owner_id, metadata) "
    "values ($1, $2, nullif($3, '')::uuid, nullif($3, ''), $4::jsonb) "
    "on conflict (bucket_id, name) do update set owner = excluded.owner, "
    "owner_id = excluded.owner_id, metadata = excluded.metadata, updated_at = now(), "
    "last_accessed_at = now() "
    "returning id";
// Takes $1 to $4 in the same order as the two inserts, because write() binds one parameter list
// for all of them. An empty user id becomes null before the uuid cast, which would fail on ''.
const QByteArray replaceSql = "update storage.objects set owner = nullif($3, '')::uuid, "
                              "owner_id = nullif($3, ''), metadata = $4::jsonb, "
                              "updated_at = now(), last_accessed_at = now() "
                              "where bucket_id = $1 and name = $2 returning id";

} // namespace

ObjectWriter::ObjectWriter(StorageParts parts) : m_parts(parts)
{
}

HttpResponse ObjectWriter::upload(const HttpRequest &request) const
{
    // " TRUE " counts as true, "1" does not. Without upsert an existing name breaks the unique key
    // and is answered as a duplicate.
    const bool upsert = request.header("x-upsert").trimmed().toLower() == "true";
    return write(request, upsert ? Mode::Upsert : Mode::Create);
}

HttpResponse ObjectWriter::update(const HttpRequest &request) const
{
    return write(request, Mode::Replace);
}

HttpResponse ObjectWriter::write(const HttpRequest &request, Mode mode) const
{
    // Everything that may throw stays inside this lambda, so that refusals and database errors
    // become storage responses.
    return answerStorageRequest([&] {
        const QString bucket = checkedBucketId(request.captures.value(0));
        const QString name = checkedNewObjectName(request.captures.value(1));
        const Caller caller = storageCaller(request, m_parts.codec);
        const UploadBody upload = UploadBody::from(request);

        // The row first: the policies decide before anything touches the disk, and the row's lock
        // keeps concurrent writes of the same name in turn until the commit.
        Transaction transaction(m_parts.pool, caller, Transaction::Access::ReadWrite,
                                {request.method, request.path.toUtf8()});
        // Policies are checked before the bucket reference, so ask first to say what is wrong.
        if (transaction.exec("select 1 from storage.buckets where id = $1", {bucket}).rowCount() != 1)
            throw StorageError::bucketNotFound();
        const QByteArray &sql = mode == Mode::Create   ? insertSql
                                : mode == Mode::Upsert ? upsertSql
                                                       : replaceSql;
        const PgResult row = transaction.exec(sql, {bucket, name, caller.userId(), objectMetadata(upload)});
        if (row.rowCount() != 1)
            throw StorageError::objectNotFound(); // an update of a missing (or hidden) object

        // Declared after the transaction and so destroyed before it: when staging or swapping
        // fails, the old file is back before the transaction object goes.
        StagedFileWrite file(m_parts.files.filePath(row.text(0, 0), true));
        file.stage(upload.bytes);
        // The swap precedes the commit so that a failed swap stops the row too. finish() has to
        // follow the commit, since it deletes the only copy of the replaced bytes.
        file.swapIn();
        transaction.commit();
        file.finish();

        return HttpResponse::json(200, QJsonObject{{QStringLiteral("Id"), row.text(0, 0)},
                                                   {QStringLiteral("Key"), QString(bucket + u'/' + name)}});
    });
}

} // namespace hl::localbackend
