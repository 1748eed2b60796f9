/*
 * Paints node icons from stored pixmaps, drawing one through ScriptIcon only when none is kept for
 * its look at the current zoom and pixel ratio.
 */
#include "features/automation/views/script_icon_cache.h"

#include <QPainter>

#include <cmath>

namespace hl {

namespace {

// Room around the icon's box for the connection source's frame and its wide soft pen.
constexpr qreal iconPictureMargin = 10;

} // namespace

void ScriptIconCache::paint(QPainter &painter, QPointF deviceTopLeft, const ScriptIconLook &look,
                            const QStringList &lines, qreal scale, qreal ratio)
{
    if (scale != m_scale || ratio != m_ratio) {
        m_pictures.clear();
        m_scale = scale;
        m_ratio = ratio;
    }
    // The lines are not in the key, so they have to follow from the label alone; otherwise a
    // picture with other lines would be reused.
    const Key key{look.label, look.color.rgba(), look.mark, look.framed};
    auto found = m_pictures.constFind(key);
    if (found == m_pictures.constEnd())
        found = m_pictures.insert(key, picture(look, lines));
    const QPointF margin(iconPictureMargin * scale, iconPictureMargin * scale);
    // Pixel for pixel, as the edges underneath are.
    painter.drawPixmap((deviceTopLeft - margin).toPoint(), *found);
}

QPixmap ScriptIconCache::picture(const ScriptIconLook &look, const QStringList &lines) const
{
    const QSizeF box(ScriptIcon::width + 2 * iconPictureMargin, ScriptIcon::height + 2 * iconPictureMargin);
    // The size counts device pixels, rounded up so that no edge is cut: the box is 120 x 132,
    // which at scale 1.5 and ratio 2 makes 360 x 396.
    QPixmap picture(int(std::ceil(box.width() * m_scale * m_ratio)),
                    int(std::ceil(box.height() * m_scale * m_ratio)));
    // Set before the painter opens, so that it works in widget pixels and only the zoom is left to
    // scale.
    picture.setDevicePixelRatio(m_ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_scale, m_scale);
    ScriptIcon::paint(painter, QPointF(iconPictureMargin, iconPictureMargin), look, lines);
    return picture;
}

} // namespace hl
