/*
 * Answers downloads and listings by looking up rows in storage.objects and, for downloads, loading
 * the bytes by object id. download and list run their query as the caller, while downloadPublic
 * runs as the system and therefore checks the bucket's public flag itself. Both downloads end in
 * serve, which builds the headers from the row's metadata. Each handler runs inside
 * answerStorageRequest and signals refusals by throwing StorageError.
 */
#include "storage/object_reader.h"

#include "db/transaction.h"
#include "http/http_request.h"
#include "storage/object_files.h"
#include "storage/object_listing.h"
#include "storage/object_name.h"
#include "storage/storage_error.h"
#include "storage/storage_request.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

namespace hl::localbackend {

namespace {

// Both downloads read the columns by position, 0 for the id and 1 for the metadata, so the order
// here must match theirs.
const QByteArray objectSql = "select id, metadata from storage.objects where bucket_id = $1 and name = $2";

QByteArray httpDate(const QString &iso)
{
    // The time is converted to UTC before formatting because the pattern prints a literal GMT:
    // 12:30:00+02:00 comes out as 10:30:00 GMT. Text that does not parse gives an empty value.
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs).toTimeZone(QTimeZone::utc());
    if (!time.isValid())
        return {};
    // The C locale keeps day and month names English, as HTTP requires, whatever the system
    // language is.
    return QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

// Only the base name, without anything that could break out of the header's quotes.
QByteArray attachmentName(QString name)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name.remove(u'"').remove(u'\\').remove(u'\r').remove(u'\n');
    return name.toUtf8();
}

} // namespace

ObjectReader::ObjectReader(StorageParts parts) : m_parts(parts)
{
}

HttpResponse ObjectReader::download(const HttpRequest &request) const
{
    return answerStorageRequest([&] {
        const QString bucket = checkedBucketId(request.captures.value(0));
        const QString name = checkedObjectName(request.captures.value(1));
        Transaction transaction(m_parts.pool, storageCaller(request, m_parts.codec),
                                Transaction::Access::ReadOnly, {request.method, request.path.toUtf8()});
        const PgResult row = transaction.exec(objectSql, {bucket, name});
        // A row the caller's policies hide looks the same as a missing one, so the answer does not
        // reveal that the object exists.
        if (row.rowCount() != 1)
            throw StorageError::objectNotFound();
        transaction.commit();
        return serve(request, row.text(0, 0), name, row.bytes(0, 1));
    });
}

HttpResponse ObjectReader::downloadPublic(const HttpRequest &request) const
{
    return answerStorageRequest([&] {
        const QString bucket = checkedBucketId(request.captures.value(0));
        const QString name = checkedObjectName(request.captures.value(1));
        auto transaction = Transaction::asSystem(m_parts.pool, Transaction::Access::ReadOnly);
        // This check must come before the object lookup: the system transaction is not the
        // caller's, so nothing else here limits the request to public buckets.
        const PgResult publicBucket =
            transaction.exec("select 1 from storage.buckets where id = $1 and public", {bucket});
        if (publicBucket.rowCount() != 1)
            throw StorageError::bucketNotFound();
        const PgResult row = transaction.exec(objectSql, {bucket, name});
        if (row.rowCount() != 1)
            throw StorageError::objectNotFound();
        transaction.commit();
        return serve(request, row.text(0, 0), name, row.bytes(0, 1));
    });
}

HttpResponse ObjectReader::serve(const HttpRequest &request, const QString &objectId, const QString &name,
                                 const QByteArray &metadataJson) const
{
    // A row whose file is missing is answered like an object that does not exist.
    const std::optional<QByteArray> bytes = m_parts.files.read(objectId);
    if (!bytes)
        throw StorageError::objectNotFound();
    const QJsonObject metadata = QJsonDocument::fromJson(metadataJson).object();

    HttpResponse response;
    response.status = 200;
    response.body = *bytes;
    response.contentType = metadata.value(QLatin1String("mimetype")).toString().toUtf8();
    if (response.contentType.isEmpty())
        response.contentType = "application/octet-stream";
    response.withHeader("Cache-Control", metadata.value(QLatin1String("cacheControl")).toString().toUtf8())
        .withHeader("ETag", metadata.value(QLatin1String("eTag")).toString().toUtf8())
        .withHeader("Last-Modified", httpDate(metadata.value(QLatin1String("lastModified")).toString()));
    // The parameter's presence alone asks for an attachment. An empty value uses the object's own
    // base name, so "a/b.pdf" is offered as "b.pdf"; otherwise the given name is used.
    if (request.hasQueryItem(QStringLiteral("download"))) {
        const QString given = request.queryValue(QStringLiteral("download"));
        response.withHeader("Content-Disposition",
                            "attachment; filename=\"" + attachmentName(given.isEmpty() ? name : given) + '"');
    }
    return response;
}

HttpResponse ObjectReader::list(const HttpRequest &request) const
{
    return answerStorageRequest([&] {
        const QString bucket = checkedBucketId(request.captures.value(0));
        const ListRequest listing = ListRequest::fromJson(request.body);
        Transaction transaction(m_parts.pool, storageCaller(request, m_parts.codec),
                                Transaction::Access::ReadOnly, {request.method, request.path.toUtf8()});
        // The column order is what ListRequest::entries reads by index. The #>> '{}' step takes
        // the JSON timestamp out as plain text without quotes, and starts_with matches literally,
        // so "_" or "%" in a prefix is no wildcard. An empty prefix matches the whole bucket.
        const PgResult rows =
            transaction.exec("select name, id, to_json(updated_at) #>> '{}', to_json(created_at) #>> '{}', "
                             "to_json(last_accessed_at) #>> '{}', metadata from storage.objects "
                             "where bucket_id = $1 and starts_with(name, $2)",
                             {bucket, listing.folderPrefix()});
        transaction.commit();
        return HttpResponse::json(200, listing.entries(rows));
    });
}

} // namespace hl::localbackend
