/*
 * Draws a user's picture clipped to a circle, or a grey figure while there is none. The
 * constructor settles the source address once; each paint then asks the shared image store whether
 * that picture is ready, and the store's change signal triggers the repaint that replaces the
 * figure.
 */
#include "features/collab/views/person_avatar.h"

#include "ui/richtext/image_store.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace hl {

namespace {

// Only pictures on the web: a stored address is never read from this machine's disk.
bool isWebAddress(const QString &source)
{
    const QString scheme = QUrl(source).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

PersonAvatar::PersonAvatar(const UserProfileModel &profile, std::shared_ptr<richtext::ImageStore> images,
                           int diameter, QWidget *parent)
    : QWidget(parent), m_images(std::move(images))
{
    setObjectName(QStringLiteral("personAvatar"));
    setFixedSize(diameter, diameter);
    if (profile.hasAvatar && profile.avatarUrl && isWebAddress(*profile.avatarUrl))
        m_source = *profile.avatarUrl;
    if (!m_source.isEmpty() && m_images) {
        // The store is shared and reports other pictures too, so only a change of this source
        // repaints.
        connect(m_images.get(), &richtext::ImageStore::pictureChanged, this, [this](const QString &source) {
            if (source == m_source)
                update();
        });
    }
}

bool PersonAvatar::showsPicture() const
{
    return !m_source.isEmpty() && m_images &&
           m_images->picture(m_source).status == richtext::ImageStore::Status::Ready;
}

void PersonAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath circle;
    circle.addEllipse(box);
    if (showsPicture()) {
        painter.setClipPath(circle);
        painter.drawImage(box, m_images->picture(m_source).image);
        return;
    }
    painter.fillPath(circle, QColor(0xE0, 0xE0, 0xE0));
    painter.setClipPath(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9E, 0x9E, 0x9E));
    const qreal d = box.width();
    // Head and shoulders are fractions of the diameter. At 40 pixels the head spans 13.2 to 26.8
    // across, and the shoulders run from 23.2 down to 47.2, where the circle's clip cuts them off.
    painter.drawEllipse(QRectF(d * 0.33, d * 0.18, d * 0.34, d * 0.34));
    painter.drawEllipse(QRectF(d * 0.15, d * 0.58, d * 0.70, d * 0.60));
}

} // namespace hl
