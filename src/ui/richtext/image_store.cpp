#include "ui/richtext/image_store.h"

#include "base/async/spawn.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace hl::richtext {

namespace {

// Decoded pictures kept, in kilobytes.
constexpr int kCacheKilobytes = 128 * 1024;

int cost(const ImageStore::Picture &picture)
{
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
    if (!source.startsWith(QLatin1String("http")))
        return readDroppedFile(source);
    if (!m_downloading.contains(source)) {
        m_downloading.insert(source);
        spawn(download(source), QStringLiteral("Error loading image: "));
    }
    return {};
}

ImageStore::Picture ImageStore::readDroppedFile(const QString &source)
{
    if (!m_droppedFiles.contains(QFileInfo(source).absoluteFilePath()))
        return {Status::NotAllowed, {}};
    Picture picture;
    picture.image = QImage(source);
    picture.status = picture.image.isNull() ? Status::Failed : Status::Ready;
    store(source, picture);
    return picture;
}

void ImageStore::allowDroppedFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_droppedFiles.insert(absolute);
    m_pictures.remove(path);
    m_pictures.remove(absolute);
}

QCoro::Task<void> ImageStore::download(QString source)
{
    const QPointer<ImageStore> self(this);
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
            picture.image = QImage::fromData(response.body);
            if (!picture.image.isNull())
                picture.status = Status::Ready;
        } catch (...) {
            if (!self)
                co_return;
        }
    }
    m_downloading.remove(source);
    store(source, picture);
    Q_EMIT pictureChanged(source);
}

void ImageStore::store(const QString &source, const Picture &picture)
{
    m_pictures.insert(source, new Picture(picture), cost(picture));
}

const Provider<std::shared_ptr<ImageStore>> imageStoreProvider{[](Ref &) {
    return std::make_shared<ImageStore>();
}};

} // namespace hl::richtext

#include "moc_image_store.cpp"
