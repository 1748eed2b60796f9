#pragma once

#include "features/collab/models/graph_data.h"

#include <QGraphicsItem>
#include <QList>

#include <utility>

namespace hl {

class ForceLayout;

// Draws the whole relation graph in one item: straight edges, then the vertices as circles in their
// kind's colour, labelled with their titles when the view is near enough to read them. One item
// instead of thousands keeps a frame of a large graph cheap.
class GraphCanvasItem : public QGraphicsItem
{
public:
    static constexpr qreal vertexRadius = 12;

    explicit GraphCanvasItem(const ForceLayout &layout);

    void setGraph(QList<GraphVertex> vertices, QList<std::pair<int, int>> edges);
    void setHovered(int index);
    // The vertex whose circle holds the scene point, or -1.
    int vertexAt(const QPointF &scenePoint) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    const ForceLayout &m_layout;
    QList<GraphVertex> m_vertices;
    QList<std::pair<int, int>> m_edges;
    QList<QColor> m_colours;
    int m_hovered = -1;
};

} // namespace hl
