#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace hl {

// What one node looks like: its name under a filled circle with a mark in it.
struct ScriptIconLook
{
    QString label;
    QColor color;
    QString mark;
    // The chosen connection source wears a frame.
    bool framed = false;
};

// A node of the scenario canvas drawn at its top-left corner: an 80 x 80 circle centred in a box 100
// wide, the label under it in at most two lines, and while hovered a small delete button drawn over the
// box's top-right corner.
class ScriptIcon
{
public:
    static constexpr qreal width = 100;
    static constexpr qreal circle = 80;
    static constexpr qreal height = 112;

    static QRectF bounds(QPointF topLeft) { return {topLeft, QSizeF(width, height)}; }
    static QRectF deleteButton(QPointF topLeft);
    // The label broken into at most two lines of the box's width, a longer one ending in an ellipsis.
    static QStringList labelLines(const QString &label);
    static void paint(QPainter &painter, QPointF topLeft, const ScriptIconLook &look,
                      const QStringList &lines);
    static void paintDeleteButton(QPainter &painter, QPointF topLeft);
};

} // namespace hl
