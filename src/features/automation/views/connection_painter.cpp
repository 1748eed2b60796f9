/*
 * Draws the connections between script nodes as curves with arrow heads. Each shape is computed
 * from the two nodes' positions alone, first moved by anchorOffset and then pulled onto the icons'
 * borders, so curve, head and culling rectangle agree on the same ends. paint() walks all nodes
 * and skips connections that lack a position or lie outside the visible area.
 */
#include "features/automation/views/connection_painter.h"

#include "features/automation/models/script_node.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QtMath>

namespace hl {

namespace {

// The control points lie this far right of the start and left of the end.
constexpr qreal bend = 100;
constexpr qreal iconRadius = 40;
constexpr qreal tipBeyond = 5;
constexpr qreal headLength = 12;
constexpr qreal headHalfWidth = 7.2;

// A zero vector stays zero instead of dividing by zero, as when two nodes share one position.
QPointF normalized(QPointF vector)
{
    const qreal length = qSqrt(QPointF::dotProduct(vector, vector));
    return length == 0 ? QPointF() : vector / length;
}

struct Ends
{
    QPointF start;
    QPointF end;
};

// The anchors moved onto the icons' borders, towards each other.
Ends endsOf(QPointF from, QPointF to)
{
    // Relative to anchorOffset, nodes at (0, 0) and (300, 0) give a start of (40, 0) and an end of
    // (260, 0).
    const QPointF start = from + ConnectionPainter::anchorOffset;
    const QPointF end = to + ConnectionPainter::anchorOffset;
    const QPointF direction = normalized(end - start);
    return {start + direction * iconRadius, end - direction * iconRadius};
}

QRectF reach(QPointF from, QPointF to)
{
    const Ends ends = endsOf(from, to);
    // The curve stays inside the hull of its end and control points; the head adds a little.
    QPolygonF hull{ends.start, ends.start + QPointF(bend, 0), ends.end - QPointF(bend, 0), ends.end};
    // The margin covers the head, which reaches 5 past the end and 7.2 to each side, and the pen's
    // width. It also gives a level connection, whose hull has no height, a rectangle that can
    // intersect.
    return hull.boundingRect().adjusted(-20, -20, 20, 20);
}

} // namespace

ConnectionPainter::ConnectionPainter(const QHash<QString, QPointF> &nodePositions,
                                     const QHash<QString, std::shared_ptr<ScriptNode>> &allNodes)
    : m_nodePositions(nodePositions), m_allNodes(allNodes)
{
}

QPainterPath ConnectionPainter::curve(QPointF from, QPointF to)
{
    const Ends ends = endsOf(from, to);
    QPainterPath path(ends.start);
    path.cubicTo(ends.start + QPointF(bend, 0), ends.end - QPointF(bend, 0), ends.end);
    return path;
}

QPolygonF ConnectionPainter::arrowHead(QPointF from, QPointF to)
{
    const Ends ends = endsOf(from, to);
    // This is the curve's second control point, straight left of the end, so the head points right
    // wherever the nodes lie. For an end at (260, 0) the tip is (265, 0) and the back corners are
    // (253, 7.2) and (253, -7.2).
    const QPointF control = ends.end - QPointF(bend, 0);
    const QPointF tip = ends.end + normalized(ends.end - control) * tipBeyond;
    const QPointF along = normalized(tip - control);
    const QPointF across(-along.y(), along.x());
    const QPointF base = tip - along * headLength;
    return QPolygonF{tip, base + across * headHalfWidth, base - across * headHalfWidth};
}

QPointF ConnectionPainter::midpoint(QPointF from, QPointF to)
{
    // This point lies on the curve: the shifts by radius and bend are equal and opposite at the
    // two ends and cancel out halfway.
    return (from + to) / 2 + anchorOffset;
}

void ConnectionPainter::paint(QPainter &painter, const QRectF &visible) const
{
    QPen edgePen(theme::scenarioEdge, 3);
    QPen headPen(theme::onScenarioMark, 1);
    for (auto node = m_allNodes.constBegin(); node != m_allNodes.constEnd(); ++node) {
        if (node.key() == QStringLiteral("root"))
            continue;
        const auto from = m_nodePositions.constFind(node.key());
        if (from == m_nodePositions.constEnd())
            continue;
        for (const QString &targetId : node.value()->connections) {
            const auto to = m_nodePositions.constFind(targetId);
            if (to == m_nodePositions.constEnd() || !reach(*from, *to).intersects(visible))
                continue;
            // Pen and brush are set for each connection because the head changes both; with its
            // brush left in place, the next curve would be filled.
            painter.setPen(edgePen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(curve(*from, *to));
            painter.setPen(headPen);
            painter.setBrush(theme::scenarioEdgeHead);
            painter.drawPolygon(arrowHead(*from, *to));
        }
    }
}

} // namespace hl
