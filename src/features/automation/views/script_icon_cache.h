#pragma once

#include "features/automation/views/script_icon.h"

#include <QHash>
#include <QPixmap>

namespace hl {

// Node icons kept as pictures at the zoom they were drawn at, so a repaint of a large scenario copies
// pixels instead of drawing every disc and label again. A picture is keyed by what it shows; the
// pictures are dropped when the zoom or the screen's pixel ratio changes.
class ScriptIconCache
{
public:
    // Draws the icon whose top-left canvas corner lands on `deviceTopLeft` of a painter without any
    // transform, at `scale` canvas-to-widget and `ratio` device pixels per widget pixel.
    void paint(QPainter &painter, QPointF deviceTopLeft, const ScriptIconLook &look, const QStringList &lines,
               qreal scale, qreal ratio);
    void clear() { m_pictures.clear(); }

private:
    struct Key
    {
        QString label;
        QRgb color;
        QString mark;
        bool framed;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.label, key.color, key.mark, key.framed);
        }
    };

    QPixmap picture(const ScriptIconLook &look, const QStringList &lines) const;

    QHash<Key, QPixmap> m_pictures;
    qreal m_scale = 0;
    qreal m_ratio = 0;
};

} // namespace hl
