/*
 * Shows a user's picture in a circle, or a grey figure while none is ready. The constructor takes
 * the address out of the profile once and asks for a repaint when the image store reports a change
 * to that address. Each paint looks the picture up in the store again, so the widget keeps an
 * address and a share of the store but no image.
 */
#include "features/accounts/views/person_avatar.h"

#include "ui/richtext/image_store.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace hl {

namespace {

// Only pictures on the web: a stored address is never read from this machine's disk.
bool isWebAddress(const QString &source)
{
    // QUrl gives the scheme in lower case, so HTTPS passes as well; a bare file path has no scheme
    // and is refused.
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
    m_source = pictureSourceOf(profile);
    if (!m_source.isEmpty() && m_images) {
        connect(m_images.get(), &richtext::ImageStore::pictureChanged, this, [this](const QString &source) {
            if (source == m_source)
                update();
        });
    }
}

QString PersonAvatar::pictureSourceOf(const UserProfileModel &profile)
{
    // The && order matters: avatarUrl is dereferenced only after it is known to be set.
    return profile.hasAvatar && profile.avatarUrl && isWebAddress(*profile.avatarUrl) ? *profile.avatarUrl
                                                                                      : QString();
}

void PersonAvatar::paint(QPainter &painter, const QRectF &box, const QImage &picture)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(box);
    // Intersecting keeps a clip the caller has already set, and restore() brings it back.
    painter.setClipPath(circle, Qt::IntersectClip);
    if (!picture.isNull()) {
        painter.drawImage(box, picture);
        painter.restore();
        return;
    }
    painter.fillPath(circle, theme::neutralFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::faintText);
    // The figure is scaled by the width, so the box should be square. With d = 100 the head spans
    // 33 to 67 across and 18 to 52 down; the body runs from 58 to 118 down, and the clip cuts it
    // off at the circle.
    const qreal d = box.width();
    painter.drawEllipse(QRectF(box.left() + d * 0.33, box.top() + d * 0.18, d * 0.34, d * 0.34));
    painter.drawEllipse(QRectF(box.left() + d * 0.15, box.top() + d * 0.58, d * 0.70, d * 0.60));
    painter.restore();
}

bool PersonAvatar::showsPicture() const
{
    return !m_source.isEmpty() && m_images &&
           m_images->picture(m_source).status == richtext::ImageStore::Status::Ready;
}

void PersonAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), showsPicture() ? m_images->picture(m_source).image : QImage());
}

} // namespace hl

#include "moc_person_avatar.cpp"
