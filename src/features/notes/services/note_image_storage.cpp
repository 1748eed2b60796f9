/*
 * Stores the pictures of notes in a storage bucket and takes them out again once the note that
 * showed them is deleted. An upload reads the file off the calling thread, stores its bytes under
 * a time-based name and returns the public URL. That URL is what later work goes by: it tells the
 * bucket's own pictures from others in a document, is searched for in the remaining notes, and
 * yields the object name to remove. Clean-up needs the deleted note's content from the caller,
 * since it is not fetched here.
 */
#include "features/notes/services/note_image_storage.h"

#include "backend/backend_client_provider.h"
#include "backend/rest/rest_query.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/io/file_work.h"
#include "base/log/console.h"
#include "document/document_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <array>

namespace hl {

namespace {

const QString noteImagesBucket = QStringLiteral("note-images");

} // namespace

NoteImageStorage::NoteImageStorage(backend::SupabaseClient &client) : m_client(&client)
{
}

// The QPointer turns null when the client is destroyed, so a coroutine that resumes after that
// gets an exception here instead of a dangling reference. Call this again after a co_await rather
// than keeping the reference across it.
backend::SupabaseClient &NoteImageStorage::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone"));
    return *m_client;
}

bool NoteImageStorage::isAcceptedImageFile(const QString &path)
{
    static const std::array<QString, 7> accepted{
        QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".gif"),
        QStringLiteral(".webp"), QStringLiteral(".tif"), QStringLiteral(".heic")};
    // Only the last path segment counts: "/pics.png/Cat.JPG" is judged as "cat.jpg".
    const QString name = path.section(u'/', -1).toLower();
    for (const QString &extension : accepted) {
        if (name.endsWith(extension))
            return true;
    }
    return false;
}

QString NoteImageStorage::objectExtension(const QString &path)
{
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.final.JPEG" gives "jpeg". A name ending in a dot gives an empty text, for which all_of
    // would be true, so emptiness is tested separately below.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    // A hosted project's storage takes ASCII names only.
    const bool plain = !extension.isEmpty() && std::all_of(extension.cbegin(), extension.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
    return plain ? u'.' + extension : QStringLiteral(".png");
}

bool NoteImageStorage::isStoredUrl(const QString &source) const
{
    // The public URL of an empty object name serves as the prefix the bucket's URLs share. The
    // size test rejects the bare prefix, which names no object.
    const QString prefix = client().storage().from(noteImagesBucket).getPublicUrl(QString());
    return source.startsWith(prefix) && source.size() > prefix.size();
}

QCoro::Task<QString> NoteImageStorage::upload(QString path) const
{
    QCoro::Task<FileReadResult> reading = readWholeFileOffThread(path);
    const FileReadResult read = co_await std::move(reading);
    // Any failed read ends here, whatever its cause, before anything is sent to the storage.
    if (!read.ok())
        throw AppException(QStringLiteral("Image file does not exist: ") + path);
    const QByteArray &bytes = read.bytes;
    // "cat.PNG" stored at 1700000000000 becomes "1700000000000.png"; the user's own file name is
    // not kept.
    const QString objectName = QString::number(QDateTime::currentMSecsSinceEpoch()) + objectExtension(path);
    const backend::StorageBucket bucket = client().storage().from(noteImagesBucket);
    // Names are only as fine as a millisecond. With upsert off, a name already taken makes the
    // upload fail instead of replacing the picture another note shows.
    const backend::FileOptions options{.upsert = false};
    co_await bucket.upload(objectName, bytes, options);
    const QString url = bucket.getPublicUrl(objectName);
    printLine(QStringLiteral("Image uploaded to Supabase: ") + url);
    co_return url;
}

QStringList NoteImageStorage::storedImageUrls(const QJsonArray &content) const
{
    QStringList urls;
    // A named document: the loop must not walk the operations of a temporary that is already gone.
    const document::NoteDocument document = document::readDocument(content).document;
    for (const document::DeltaOperation &operation : document.operations()) {
        if (!operation.isEmbed() || !operation.insertEmbed().isImage())
            continue;
        const QString source = operation.insertEmbed().text();
        if (isStoredUrl(source))
            urls.append(source);
    }
    return urls;
}

QString NoteImageStorage::objectNameOf(const QString &url)
{
    // Only the URL's path is split, so a query does not end up in the name: a path ending in
    // "note-images/1700000000000.png" gives "1700000000000.png". Without the bucket segment, or
    // with nothing after it, the result is empty and the caller skips the URL.
    const QStringList segments = QUrl(url).path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    const qsizetype bucketAt = segments.indexOf(noteImagesBucket);
    if (bucketAt < 0 || bucketAt + 1 >= segments.size())
        return {};
    return segments.at(bucketAt + 1);
}

QCoro::Task<bool> NoteImageStorage::isStillShown(QString url, QString deletedNoteId) const
{
    const QJsonObject embed{{QStringLiteral("image"), url}};
    const QJsonArray shape{QJsonObject{{QStringLiteral("insert"), embed}}};
    backend::RestQuery query = client().from(QStringLiteral("notes")).select(QStringLiteral("id"));
    // Containment matches a content array holding an operation that includes this image insert,
    // whatever other attributes the operation has. One row is enough to know the picture is in
    // use.
    query.contains(QStringLiteral("content"), shape).neq(QStringLiteral("id"), deletedNoteId).limit(1);
    const QJsonArray rows = co_await query;
    co_return !rows.isEmpty();
}

QCoro::Task<QStringList> NoteImageStorage::removeImagesOfDeletedNote(QJsonArray content,
                                                                     QString deletedNoteId) const
{
    QStringList removed;
    for (const QString &url : storedImageUrls(content)) {
        const QString objectName = objectNameOf(url);
        // Only removed names are remembered, so a repeated picture that was kept or failed is
        // looked up again.
        if (objectName.isEmpty() || removed.contains(objectName)) {
            continue;
        }
        // The try sits inside the loop so that one failure does not stop the other pictures. A
        // failed look-up skips the removal too: a picture whose use is unknown stays.
        try {
            const bool stillShown = co_await isStillShown(url, deletedNoteId);
            if (stillShown)
                continue;
            const QStringList paths{objectName};
            co_await client().storage().from(noteImagesBucket).remove(paths);
            printLine(QStringLiteral("Image deleted from Supabase: ") + objectName);
            removed.append(objectName);
        } catch (...) {
            // Clean-up after the note is gone; an image left over costs space, not data.
            printWarning(QStringLiteral("Error deleting image from Supabase: ") +
                         errorText(std::current_exception()));
        }
    }
    co_return removed;
}

// Shared ownership matters because the member coroutines keep only `this`: whoever awaits one must
// hold the pointer until it finishes.
const Provider<std::shared_ptr<NoteImageStorage>> noteImageStorage{[](Ref &ref) {
    return std::make_shared<NoteImageStorage>(*ref.watch(backendClientProvider));
}};

} // namespace hl
