/*
 * Turns operations on one bucket into HTTP calls, with the public methods as thin fronts for the
 * coroutines above them. Those take their arguments by value, so a running call holds its own
 * connection, names and data and does not need the StorageBucket to stay alive. Object paths take
 * two forms: percent-encoded in the URL for upload, update, download and the public address, but
 * only tidied of extra slashes in the JSON bodies of list and remove. Each response has its status
 * checked before its body is used, so a failure surfaces as an exception.
 */
#include "backend/storage/storage_bucket.h"

#include "backend/backend_exception.h"
#include "backend/client/backend_connection.h"
#include "backend/client/response_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QUrl>

#include <utility>

namespace hl::backend {

namespace {

using Connection = std::shared_ptr<const BackendConnection>;

// Leading, trailing and doubled slashes carry no meaning in an object path.
QString normalisedPath(const QString &path)
{
    // "/a//b/" becomes "a/b", while "/" and an empty path both become empty. There is no
    // percent-encoding here, because the result travels inside JSON and not in a URL.
    return path.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// "a b/c#d.png" -> "a%20b/c%23d.png"
QByteArray encodedObjectPath(const QString &path)
{
    QByteArray out;
    // Encoded segment by segment, since encoding the whole path at once would also turn the
    // separating slashes into %2F.
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (!out.isEmpty())
            out += '/';
        out += QUrl::toPercentEncoding(segment);
    }
    return out;
}

QByteArray objectUrlPath(const QString &bucket, const QString &path)
{
    return "storage/v1/object/" + QUrl::toPercentEncoding(bucket) + '/' + encodedObjectPath(path);
}

QByteArray mimeType(const QString &path, const QString &given)
{
    if (!given.isEmpty())
        return given.toUtf8();
    // MatchExtension goes by the name alone, so no local file is opened; an unknown ending gives
    // application/octet-stream.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

// An answer that is not an array gives an empty list, not an error.
QList<FileObject> fileObjects(const QJsonValue &json)
{
    QList<FileObject> objects;
    for (const QJsonValue &entry : json.toArray())
        objects.append(FileObject::fromJson(entry.toObject()));
    return objects;
}

QCoro::Task<QString> store(Connection connection, QByteArray verb, QString bucket, QString path,
                           QByteArray data, FileOptions options)
{
    QNetworkRequest request = connection->request(connection->url(objectUrlPath(bucket, path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, mimeType(path, options.contentType));
    request.setRawHeader("Cache-Control", "max-age=" + options.cacheControl.toUtf8());
    // Sent with both values, so the choice is always explicit. update() differs from upload() only
    // in its PUT verb and still passes on the caller's upsert value.
    request.setRawHeader("x-upsert", options.upsert ? "true" : "false");
    const HttpResponse response = co_await connection->send(verb, request, data);
    throwUnlessSuccess(response);
    // An answer without a "Key" string gives an empty result, not an exception.
    co_return responseJson(response).toObject().value(QLatin1String("Key")).toString();
}

QCoro::Task<QByteArray> fetch(Connection connection, QString bucket, QString path)
{
    const QNetworkRequest request = connection->request(connection->url(objectUrlPath(bucket, path)));
    const HttpResponse response = co_await connection->send("GET", request);
    throwUnlessSuccess(response);
    co_return response.body;
}

// Despite the name, the verb is the caller's: listing sends POST, while removal sends DELETE with
// a JSON body.
QCoro::Task<QJsonValue> postJson(Connection connection, QByteArray verb, QByteArray urlPath, QJsonObject body)
{
    QNetworkRequest request = connection->request(connection->url(urlPath));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const HttpResponse response =
        co_await connection->send(verb, request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    throwUnlessSuccess(response);
    co_return responseJson(response);
}

QCoro::Task<QList<FileObject>> listObjects(Connection connection, QString bucket, QJsonObject body)
{
    const QJsonValue json =
        co_await postJson(std::move(connection), "POST",
                          "storage/v1/object/list/" + QUrl::toPercentEncoding(bucket), std::move(body));
    co_return fileObjects(json);
}

QCoro::Task<QList<FileObject>> removeObjects(Connection connection, QString bucket, QJsonObject body)
{
    const QJsonValue json =
        co_await postJson(std::move(connection), "DELETE",
                          "storage/v1/object/" + QUrl::toPercentEncoding(bucket), std::move(body));
    co_return fileObjects(json);
}

} // namespace

StorageBucket::StorageBucket(std::shared_ptr<const BackendConnection> connection, const QString &bucket)
    : m_connection(std::move(connection)), m_bucket(bucket)
{
}

QCoro::Task<QString> StorageBucket::upload(const QString &path, const QByteArray &data,
                                           const FileOptions &options) const
{
    return store(m_connection, "POST", m_bucket, path, data, options);
}

QCoro::Task<QString> StorageBucket::update(const QString &path, const QByteArray &data,
                                           const FileOptions &options) const
{
    return store(m_connection, "PUT", m_bucket, path, data, options);
}

QCoro::Task<QByteArray> StorageBucket::download(const QString &path) const
{
    return fetch(m_connection, m_bucket, path);
}

QCoro::Task<QList<FileObject>> StorageBucket::list(const QString &prefix, const SearchOptions &options) const
{
    // The default options ask for the first 100 entries by ascending name; the page after that
    // needs offset 100, as nothing here advances it.
    QJsonObject body{
        {QStringLiteral("prefix"), normalisedPath(prefix)},
        {QStringLiteral("limit"), options.limit},
        {QStringLiteral("offset"), options.offset},
        {QStringLiteral("sortBy"),
         QJsonObject{
             {QStringLiteral("column"), options.sortColumn},
             {QStringLiteral("order"), options.ascending ? QStringLiteral("asc") : QStringLiteral("desc")}}},
    };
    if (!options.search.isEmpty())
        body.insert(QStringLiteral("search"), options.search);
    return listObjects(m_connection, m_bucket, std::move(body));
}

QCoro::Task<QList<FileObject>> StorageBucket::remove(const QStringList &paths) const
{
    // An empty list of paths still sends a request, with an empty array.
    QJsonArray prefixes;
    for (const QString &path : paths)
        prefixes.append(normalisedPath(path));
    return removeObjects(m_connection, m_bucket, QJsonObject{{QStringLiteral("prefixes"), prefixes}});
}

QString StorageBucket::getPublicUrl(const QString &path) const
{
    // toEncoded() keeps the escapes, so "a b.png" ends as a%20b.png in the returned text. Whether
    // the bucket or the object exists is not checked.
    return QString::fromUtf8(m_connection
                                 ->url("storage/v1/object/public/" + QUrl::toPercentEncoding(m_bucket) + '/' +
                                       encodedObjectPath(path))
                                 .toEncoded());
}

} // namespace hl::backend
