/*
 * Paints a whole graph in one graphics item and finds the vertex under a point. Positions are read
 * from the shared layout at each paint and hit test, while vertices and edges arrive through
 * setGraph. One index names the same vertex in the positions, the vertices, the colours and the
 * edge pairs, so their order must agree.
 */
#include "features/collab/views/graph_canvas_item.h"

#include "features/collab/view_models/force_layout.h"
#include "ui/panel_icon.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <vector>

namespace hl {

namespace {

// The graph is free to spread: the view pans over a plane far larger than any layout.
const QRectF plane(-1e6, -1e6, 2e6, 2e6);
// Below this zoom labels would be unreadable; leaving them out keeps big graphs fluid.
constexpr qreal labelScale = 0.45;

} // namespace

// The layout is kept by reference, so it has to outlive this item.
GraphCanvasItem::GraphCanvasItem(const ForceLayout &layout) : m_layout(layout)
{
    // Without this flag Qt passes the full bounding rectangle as exposedRect, and paint could skip
    // nothing.
    setFlag(ItemUsesExtendedStyleOption);
}

void GraphCanvasItem::setGraph(QList<GraphVertex> vertices, QList<std::pair<int, int>> edges)
{
    m_vertices = std::move(vertices);
    m_edges = std::move(edges);
    m_colours.clear();
    for (const GraphVertex &vertex : std::as_const(m_vertices))
        m_colours.append(kindColour(vertex.type));
    // The old index could name a different vertex in the new list.
    m_hovered = -1;
    update();
}

void GraphCanvasItem::setHovered(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
}

int GraphCanvasItem::vertexAt(const QPointF &scenePoint) const
{
    const std::vector<QPointF> &positions = m_layout.positions();
    // Squared distances spare a root: the limit is 144, so an offset of (8, 8) gives 128 and hits,
    // while (9, 9) gives 162 and misses.
    constexpr qreal reach = vertexRadius * vertexRadius;
    // The last drawn is on top.
    for (int i = int(positions.size()) - 1; i >= 0; --i) {
        const QPointF d = positions[size_t(i)] - scenePoint;
        if (QPointF::dotProduct(d, d) <= reach)
            return i;
    }
    return -1;
}

QRectF GraphCanvasItem::boundingRect() const
{
    // A constant rectangle means moving vertices never require prepareGeometryChange.
    return plane;
}

void GraphCanvasItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const std::vector<QPointF> &positions = m_layout.positions();
    // The layout and the vertex list are set separately; the loops below index both, so nothing is
    // drawn until their sizes agree.
    if (positions.size() != size_t(m_vertices.size()))
        return;
    // Widened by one radius so that a circle whose centre lies just outside the exposed area still
    // gets its visible part drawn.
    const QRectF exposed =
        option->exposedRect.adjusted(-vertexRadius, -vertexRadius, vertexRadius, vertexRadius);
    const qreal scale = painter->worldTransform().m11();

    std::vector<QLineF> lines;
    lines.reserve(size_t(m_edges.size()));
    for (const auto &[a, b] : std::as_const(m_edges))
        lines.emplace_back(positions[size_t(a)], positions[size_t(b)]);
    painter->setRenderHint(QPainter::Antialiasing, scale >= labelScale);
    // Dividing by the zoom keeps edges about 1.2 pixels wide on screen: at 0.5 the pen is 2.4
    // units. Below 0.2 it stays at 6 units and edges thin out.
    painter->setPen(QPen(theme::graphEdge, 1.2 / qMax(scale, 0.2)));
    painter->drawLines(lines.data(), int(lines.size()));

    painter->setPen(QPen(theme::graphNodeOutline, 1.5));
    for (size_t i = 0; i < positions.size(); ++i) {
        if (!exposed.contains(positions[i]))
            continue;
        painter->setBrush(int(i) == m_hovered ? m_colours[int(i)].lighter(140) : m_colours[int(i)]);
        painter->drawEllipse(positions[i], vertexRadius, vertexRadius);
    }

    if (scale < labelScale)
        return;
    painter->setPen(theme::listTextOnDark);
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    for (size_t i = 0; i < positions.size(); ++i) {
        if (!exposed.contains(positions[i]))
            continue;
        const QRectF below(positions[i].x() - 80, positions[i].y() + vertexRadius + 2, 160, 16);
        painter->drawText(below, Qt::AlignHCenter | Qt::AlignTop, m_vertices[int(i)].title);
    }
}

} // namespace hl
