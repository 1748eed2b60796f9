#pragma once

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>

namespace hl {

// The pictures of a Markdown document's images. Only http and https addresses are fetched, each once
// and within a time limit; anything else, a failed or too slow download, or bytes that are no
// picture show the error box. While a picture loads, a grey box shows the share received.
class MarkdownImages : public QObject
{
    Q_OBJECT
public:
    enum class State { Loading, Ready, Failed };

    static constexpr qint64 maxBytes = 20 * 1024 * 1024;

    explicit MarkdownImages(QObject *parent = nullptr);

    // How long one download may take; later downloads use the new limit.
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    // What to draw for `url` inside a box `width` wide and at most 500 high; the first ask starts
    // the download.
    QImage picture(const QUrl &url, int width);
    State state(const QUrl &url) const;

    // Boxes of the loading and failed states, `width` wide.
    static QImage loadingBox(int width, qint64 received, qint64 total);
    static QImage failedBox(int width);

Q_SIGNALS:
    // The picture of `url` changed: progress, or the download ended.
    void pictureChanged(const QUrl &url);

private:
    struct Entry
    {
        State state = State::Loading;
        qint64 received = 0;
        qint64 total = -1;
        QImage image;
    };

    void fetch(const QUrl &url);

    std::chrono::milliseconds m_timeLimit = std::chrono::seconds(20);
    QNetworkAccessManager m_network;
    QHash<QUrl, Entry> m_entries;
};

} // namespace hl
