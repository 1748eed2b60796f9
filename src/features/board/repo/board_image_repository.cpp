/*
 * Stores pictures in a public bucket and takes them out again by address. An upload reads the
 * local file off the calling thread, sends its bytes under a fresh random name and answers the
 * public address. Removal goes the other way and turns public addresses back into object names by
 * cutting off the bucket's address prefix. Both use the same address builder, so removal
 * recognises what an upload answered.
 */
#include "features/board/repo/board_image_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/storage/storage_bucket.h"
#include "backend/storage/storage_client.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/io/file_work.h"
#include "base/log/console.h"

#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace hl {

namespace {

const QString boardImagesBucket = QStringLiteral("board_images");

// A random name with the file's extension (lower-cased), which tells the picture's type. An
// extension that is not plain ASCII letters and digits is left off: storage names are ASCII.
QString randomObjectName(const QString &localPath)
{
    const QString suffix = QFileInfo(localPath).suffix().toLower();
    const bool plain = std::all_of(suffix.cbegin(), suffix.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // `all_of` is true for an empty suffix, so emptiness is checked apart; otherwise the name
    // would end in a bare dot. `photo.JPG` gives a name ending in `.jpg`.
    return suffix.isEmpty() || !plain ? name : name + u'.' + suffix;
}

} // namespace

BoardImageRepository::BoardImageRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

backend::SupabaseClient &BoardImageRepository::client() const
{
    // The pointer turns null when the client is destroyed, for instance while `upload` waits for
    // the file; the use then throws instead of following a dangling pointer.
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

QCoro::Task<QString> BoardImageRepository::upload(QString localPath) const
{
    QCoro::Task<FileReadResult> reading = readWholeFileOffThread(localPath);
    const FileReadResult read = co_await std::move(reading);
    if (!read.ok())
        throw AppException(QStringLiteral("The image cannot be read: ") + QFileInfo(localPath).fileName());
    const QByteArray &bytes = read.bytes;
    const QString objectName = randomObjectName(localPath);
    const backend::StorageBucket bucket = client().storage().from(boardImagesBucket);
    co_await bucket.upload(objectName, bytes, backend::FileOptions{.upsert = false});
    const QString url = bucket.getPublicUrl(objectName);
    printLine(QStringLiteral("This is imageUrl _uploadImage 메서드: ") + url);
    co_return url;
}

QCoro::Task<void> BoardImageRepository::removeUploaded(QStringList addresses) const
{
    const backend::StorageBucket bucket = client().storage().from(boardImagesBucket);
    const QString publicPrefix = bucket.getPublicUrl(QString());
    QStringList names;
    for (const QString &address : addresses) {
        if (!address.startsWith(publicPrefix))
            continue;
        // Query and fragment are cut before decoding, so that a `%3F` inside a name is not taken
        // for the start of a query. `a%20b.png?w=1` gives `a b.png`.
        const QString path = address.mid(publicPrefix.size()).section(u'?', 0, 0).section(u'#', 0, 0);
        const QString name = QUrl::fromPercentEncoding(path.toUtf8());
        // An address that is just the prefix gives no name, and a picture used twice is sent once.
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        co_return;
    // The bucket's policy removes only the caller's own uploads; other names are skipped.
    co_await bucket.remove(names);
}

const Provider<std::shared_ptr<BoardImageRepository>> boardImageRepo{[](Ref &ref) {
    return std::make_shared<BoardImageRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
