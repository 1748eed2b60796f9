#pragma once

#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <memory>

class QPainter;

namespace hl {

struct ScriptNode;

// The edges of a scenario: from each node's border to the border of every node it feeds, a cubic
// curve that leaves and arrives horizontally, ending in an arrowhead along its last tangent.
class ConnectionPainter
{
public:
    // Where an edge meets a node: its icon's top-left corner plus this.
    static constexpr QPointF anchorOffset{40, 40};

    ConnectionPainter(const QHash<QString, QPointF> &nodePositions,
                      const QHash<QString, std::shared_ptr<ScriptNode>> &allNodes);

    // Draws every edge whose ends both have a place and whose curve may reach `visible`.
    void paint(QPainter &painter, const QRectF &visible) const;

    // One edge between the nodes whose icons' corners are `from` and `to`.
    static QPainterPath curve(QPointF from, QPointF to);
    static QPolygonF arrowHead(QPointF from, QPointF to);
    // The middle of the straight line between the two anchors: where the edge's delete button sits.
    static QPointF midpoint(QPointF from, QPointF to);

private:
    const QHash<QString, QPointF> &m_nodePositions;
    const QHash<QString, std::shared_ptr<ScriptNode>> &m_allNodes;
};

} // namespace hl
