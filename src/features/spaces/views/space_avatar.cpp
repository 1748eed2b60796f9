/*
 * Paints a person as a circle, choosing between picture and letter anew at each paint. setPerson()
 * stores the letter and address and asks the image store for the picture; when the store reports a
 * change for that address, the widget repaints and showsPicture() decides again. Without a store
 * the letter is all there is. The static paint() needs no widget, so other painting code can draw
 * the same circle.
 */
#include "features/spaces/views/space_avatar.h"

#include "features/accounts/models/user_profile_model.h"
#include "ui/circle_picture.h"
#include "ui/richtext/image_store.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

namespace hl {

SpaceAvatar::SpaceAvatar(std::shared_ptr<richtext::ImageStore> images, int diameter, QWidget *parent)
    : QWidget(parent), m_images(std::move(images))
{
    setObjectName(QStringLiteral("spaceAvatar"));
    setFixedSize(diameter, diameter);
    if (m_images) {
        connect(m_images.get(), &richtext::ImageStore::pictureChanged, this, [this](const QString &source) {
            // The store may report any address, so only a change to this avatar's own picture
            // causes a repaint.
            if (source == m_pictureUrl)
                update();
        });
    }
}

QString SpaceAvatar::pictureUrlOf(const UserProfileModel &profile)
{
    if (!profile.hasAvatar || !profile.avatarUrl || *profile.avatarUrl == u"undefined")
        return {};
    // A stored address is someone else's text: never a path on this machine.
    const QUrl address(*profile.avatarUrl, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return *profile.avatarUrl;
}

void SpaceAvatar::setPerson(const QString &letter, const QString &pictureUrl)
{
    // An unchanged person neither asks the store again nor repaints.
    if (letter == m_letter && pictureUrl == m_pictureUrl)
        return;
    m_letter = letter;
    m_pictureUrl = pictureUrl;
    // Asking starts the download, drawn or not.
    if (!m_pictureUrl.isEmpty() && m_images)
        m_images->picture(m_pictureUrl);
    update();
}

void SpaceAvatar::setColours(const QColor &fill, const QColor &ink)
{
    m_fill = fill;
    m_ink = ink;
    update();
}

bool SpaceAvatar::showsPicture() const
{
    return !m_pictureUrl.isEmpty() && m_images &&
           m_images->picture(m_pictureUrl).status == richtext::ImageStore::Status::Ready;
}

void SpaceAvatar::paint(QPainter &painter, const QRectF &box, const QString &letter, const QImage &picture,
                        const QColor &fill, const QColor &ink)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A null image is the sign to draw the letter. Both ways out restore the painter, so the
    // caller's font, pen and hints stay as they were.
    if (!picture.isNull()) {
        paintCirclePicture(painter, box, picture);
        painter.restore();
        return;
    }
    QPainterPath circle;
    circle.addEllipse(box);
    painter.fillPath(circle, fill);
    QFont font = painter.font();
    // Two fifths of the box height, rounded down, but at least 9 pixels: 32 gives 12, while 20
    // would give 8 and is raised to 9.
    font.setPixelSize(std::max(9, int(box.height()) * 2 / 5));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, letter);
    painter.restore();
}

void SpaceAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // m_images may be null; it is used here only after showsPicture() has checked it.
    paint(painter, rect(), m_letter, showsPicture() ? m_images->picture(m_pictureUrl).image : QImage(),
          m_fill, m_ink);
}

} // namespace hl

#include "moc_space_avatar.cpp"
