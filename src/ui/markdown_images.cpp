/*
 * Answers each request for a picture at once with something to draw, and keeps one entry per
 * address in a hash. The first request for a web address stores a loading entry and starts a
 * download; the reply's handlers then update that entry and emit pictureChanged, on which the
 * caller is expected to ask again. Entries are not removed, so a failed address stays failed and
 * is not fetched a second time. The pictures are kept in their own size and scaled for the width
 * asked on each call.
 */
#include "ui/markdown_images.h"

#include "ui/theme_colors.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace hl {

namespace {

constexpr int imageBoxHeight = 500;
constexpr int placeholderHeight = 200;

QImage blankBox(int width)
{
    // A width of 0 or less would make a null image, which a painter cannot draw on.
    QImage box(std::max(width, 1), placeholderHeight, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::transparent);
    return box;
}

} // namespace

MarkdownImages::MarkdownImages(QObject *parent) : QObject(parent)
{
    m_network.setProxy(QNetworkProxy::NoProxy);
    // Redirects are followed, but not from https down to http; such a reply ends with an error.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

MarkdownImages::State MarkdownImages::state(const QUrl &url) const
{
    // An address not asked for yet reads as Loading, the state of a default Entry.
    return m_entries.value(url).state;
}

QImage MarkdownImages::picture(const QUrl &url, int width)
{
    if (!m_entries.contains(url)) {
        const QString scheme = url.scheme().toLower();
        if (scheme == u"http" || scheme == u"https") {
            // Stored before the fetch starts, so asking again during the download finds the entry
            // and starts no second one.
            m_entries.insert(url, Entry());
            fetch(url);
        } else {
            Entry refused;
            refused.state = State::Failed;
            m_entries.insert(url, refused);
        }
    }
    const Entry &entry = m_entries[url];
    switch (entry.state) {
    case State::Loading:
        return loadingBox(width, entry.received, entry.total);
    case State::Failed:
        return failedBox(width);
    case State::Ready:
        break;
    }
    // The picture is scaled to the largest size that fits the width and the height limit, up as
    // well as down: at width 400, one of 1000x800 becomes 400x320 and one of 100x50 becomes
    // 400x200.
    const QSize fitted =
        entry.image.size().scaled(QSize(std::max(width, 1), imageBoxHeight), Qt::KeepAspectRatio);
    QImage rounded(fitted, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), fitted), 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(QRect(QPoint(0, 0), fitted), entry.image);
    return rounded;
}

void MarkdownImages::fetch(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_timeLimit.count()));
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, url, reply](qint64 received, qint64 total) {
        // `total` is -1 while the size is unknown, so the bytes received are checked as well.
        // Aborting makes the reply finish with an error, and the finished handler below then marks
        // the entry as failed; that is why nothing more is done here.
        if (received > maxBytes || total > maxBytes) {
            reply->abort();
            return;
        }
        Entry &entry = m_entries[url];
        // The ring moves in steps of a twentieth, so a large picture does not lay the text out on
        // every chunk.
        const auto step = [](qint64 part, qint64 whole) {
            // Of 1000 bytes, 149 give step 2 and 150 give step 3. An unknown total gives -1, so
            // such a download reports nothing until it ends, and learning the total counts as a
            // move.
            return whole > 0 ? part * 20 / whole : -1;
        };
        const bool moved = step(received, total) != step(entry.received, entry.total);
        entry.received = received;
        entry.total = total;
        if (moved)
            Q_EMIT pictureChanged(url);
    });
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] {
        // The reply is still emitting its signal here, so it may only be deleted later.
        reply->deleteLater();
        Entry &entry = m_entries[url];
        // A redirect may only lead to another web address.
        const QString scheme = reply->url().scheme().toLower();
        // reply->url() is the address after redirects, while `url` stays the one asked for and the
        // key of the entry.
        if (reply->error() == QNetworkReply::NoError && (scheme == u"http" || scheme == u"https"))
            entry.image = QImage::fromData(reply->readAll());
        // The image is null after an error and also when the bytes could not be decoded, so one
        // test covers both.
        entry.state = entry.image.isNull() ? State::Failed : State::Ready;
        Q_EMIT pictureChanged(url);
    });
}

QImage MarkdownImages::loadingBox(int width, qint64 received, qint64 total)
{
    QImage box = blankBox(width);
    QPainter painter(&box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::quietFill);
    painter.drawRoundedRect(QRectF(box.rect()), 8, 8);
    const QRectF ring(box.width() / 2.0 - 18, box.height() / 2.0 - 18, 36, 36);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme::divider, 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(theme::accent, 4, Qt::SolidLine, Qt::RoundCap));
    // Without a total size the ring shows a fixed quarter: it is loading, how far is not known.
    const double share = total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : 0.25;
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, and a negative
    // span runs clockwise. With 250 of 1000 bytes the arc starts at twelve o'clock and spans
    // -1440, ending at three. Without a total it starts at 45 degrees, so the quarter lies evenly
    // about three o'clock.
    const int startAngle = total > 0 ? 90 * 16 : 45 * 16;
    painter.drawArc(ring, startAngle, -int(share * 360 * 16));
    return box;
}

QImage MarkdownImages::failedBox(int width)
{
    QImage box = blankBox(width);
    QPainter painter(&box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::strongBorder, 1));
    painter.setBrush(theme::cardBackground);
    // The half pixel inset puts the one pixel line on pixel centres, so it is sharp and not cut
    // off at the edge.
    painter.drawRoundedRect(QRectF(box.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // Raised by 14 to leave room for the text: in a box 200 high the circle spans 72 to 100 and
    // the text 106 to 130, which together sit about the middle.
    const QPointF centre(box.width() / 2.0, box.height() / 2.0 - 14);
    painter.setPen(QPen(theme::faintText, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 14, 14);
    QFont mark = painter.font();
    mark.setBold(true);
    mark.setPixelSize(18);
    painter.setFont(mark);
    painter.drawText(QRectF(centre.x() - 14, centre.y() - 14, 28, 28), Qt::AlignCenter, QStringLiteral("!"));
    QFont text = painter.font();
    text.setBold(false);
    text.setPixelSize(14);
    painter.setFont(text);
    painter.setPen(theme::secondaryText);
    painter.drawText(QRectF(0, centre.y() + 20, box.width(), 24), Qt::AlignCenter,
                     QStringLiteral("이미지를 불러올 수 없습니다"));
    return box;
}

} // namespace hl

#include "moc_markdown_images.cpp"
