/*
 * Serves pictures by source from a cache bounded by memory and fills it in the background. A call
 * to picture() answers at once; when nothing is cached yet it starts one task for that source and
 * reports Loading. Both tasks, one for web addresses and one for dropped files, end in finish(),
 * which caches the outcome and signals it, so that a caller can ask again. A local path must pass
 * through allowDroppedFile() before picture() will read it.
 */
#include "ui/richtext/image_store.h"

#include "base/async/spawn.h"
#include "base/io/off_thread.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace hl::richtext {

namespace {

// Decoded pictures kept, in kilobytes.
constexpr int kCacheKilobytes = 128 * 1024;

int cost(const ImageStore::Picture &picture)
{
    // At least 1, so that failed pictures, whose image is null, also count towards the cache's
    // limit. A 1000 by 1000 image at 4 bytes a pixel costs 4,000,000 / 1024 = 3906.
    return std::max<int>(1, int(picture.image.sizeInBytes() / 1024));
}

} // namespace

ImageStore::ImageStore(std::chrono::milliseconds timeLimit, QObject *parent)
    : QObject(parent), m_timeLimit(timeLimit), m_pictures(kCacheKilobytes)
{
}

ImageStore::Picture ImageStore::picture(const QString &source)
{
    if (const Picture *known = m_pictures.object(source))
        return *known;
    const bool local = !source.startsWith(QLatin1String("http"));
    if (local && !m_droppedFiles.contains(QFileInfo(source).absoluteFilePath()))
        return {Status::NotAllowed, {}};
    // A view may ask again while the task runs; the set keeps a second one from starting.
    if (!m_downloading.contains(source)) {
        m_downloading.insert(source);
        spawn(local ? readDroppedFile(source) : download(source), QStringLiteral("Error loading image: "));
    }
    return {};
}

QCoro::Task<void> ImageStore::readDroppedFile(QString source)
{
    // The store can be destroyed while the coroutine is suspended, so members are touched after a
    // co_await only once this pointer is checked.
    const QPointer<ImageStore> self(this);
    // Reading and decoding a large picture, or one on a slow disk, would hold the editor.
    QCoro::Task<QImage> reading = runOffThread([source] { return QImage(source); });
    const QImage image = co_await std::move(reading);
    if (!self)
        co_return;
    finish(source, {image.isNull() ? Status::Failed : Status::Ready, image});
}

void ImageStore::allowDroppedFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_droppedFiles.insert(absolute);
    // Drops an earlier outcome under either spelling of the path, such as a failed read, so that
    // the next ask reads the file anew.
    m_pictures.remove(path);
    m_pictures.remove(absolute);
}

QCoro::Task<void> ImageStore::download(QString source)
{
    const QPointer<ImageStore> self(this);
    // Starts as Failed, so a scheme like "httpx", an exception and data that does not decode all
    // end that way without further code.
    Picture picture{Status::Failed, {}};
    const QUrl url(source);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        HttpRequest request;
        request.url = url;
        request.timeout = m_timeLimit;
        try {
            const HttpResponse response = co_await m_http.send(request);
            if (!self)
                co_return;
            QCoro::Task<QImage> decoding =
                runOffThread([body = response.body] { return QImage::fromData(body); });
            picture.image = co_await std::move(decoding);
            if (!self)
                co_return;
            if (!picture.image.isNull())
                picture.status = Status::Ready;
        } catch (...) {
            if (!self)
                co_return;
        }
    }
    finish(source, picture);
}

void ImageStore::finish(const QString &source, const Picture &picture)
{
    // The state is settled before the signal, so a slot that calls picture() finds the new entry.
    // The cache owns the allocated Picture.
    m_downloading.remove(source);
    m_pictures.insert(source, new Picture(picture), cost(picture));
    Q_EMIT pictureChanged(source);
}

const Provider<std::shared_ptr<ImageStore>> imageStoreProvider{[](Ref &) {
    return std::make_shared<ImageStore>();
}};

} // namespace hl::richtext

#include "moc_image_store.cpp"
