#pragma once

#include "base/net/http_client.h"
#include "base/state/provider.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>

namespace hl::richtext {

// The pictures of image embeds, shared by every editor and viewer. An "http" source is downloaded
// once, within a time limit; a local path is read only when the host registered it as a file the
// user dropped in this session, so that a path stored in someone's note never makes the app read
// the disk.
class ImageStore : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Loading,
        Ready,
        Failed,
        // A local path nobody dropped in this session.
        NotAllowed,
    };

    struct Picture
    {
        Status status = Status::Loading;
        QImage image;
    };

    explicit ImageStore(std::chrono::milliseconds timeLimit = std::chrono::seconds(20),
                        QObject *parent = nullptr);

    // The picture of `source` as far as it is known; the first ask starts its download, or the read
    // of a dropped file, off the GUI thread.
    Picture picture(const QString &source);
    // The user dropped this file into an editor: its path may be shown until the app ends.
    void allowDroppedFile(const QString &path);

Q_SIGNALS:
    // A download or the read of a dropped file ended, either way.
    void pictureChanged(const QString &source);

private:
    QCoro::Task<void> download(QString source);
    QCoro::Task<void> readDroppedFile(QString source);
    // Keeps the picture the read or download ended with and says so.
    void finish(const QString &source, const Picture &picture);

    std::chrono::milliseconds m_timeLimit;
    HttpClient m_http;
    QCache<QString, Picture> m_pictures;
    QSet<QString> m_downloading;
    QSet<QString> m_droppedFiles;
};

// The one store of the app's windows.
extern const Provider<std::shared_ptr<ImageStore>> imageStoreProvider;

} // namespace hl::richtext
