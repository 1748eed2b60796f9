/*
 * Runs and displays a force layout of a graph. setGraph() hands the vertices and edges to the
 * layout and the canvas and starts a frame timer; each tick advances the layout one step until it
 * has been calm long enough, and dragging a vertex wakes it again. Vertices are addressed by their
 * index in the current graph, so the layout, the canvas and the hover and press state must all
 * agree on that order. Hovering pins a vertex and drives two delay timers for its card.
 */
#include "features/collab/views/relation_graph_view.h"

#include "features/collab/views/graph_canvas_item.h"
#include "features/collab/views/graph_hover_card.h"
#include "ui/theme_colors.h"

#include <QGraphicsScene>
#include <QHash>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtMath>

namespace hl {

namespace {

constexpr int frameMs = 16;
// The layout counts as settled after this many frames without a visible move.
constexpr int calmFramesToStop = 30;
// Compared with the longest move that a layout step reports. At 16 ms a frame, 30 calm frames are
// about half a second.
constexpr qreal calmMove = 0.3;
constexpr qreal minScale = 0.02;
constexpr qreal maxScale = 4;

} // namespace

RelationGraphView::RelationGraphView(QWidget *parent)
    : QGraphicsView(parent), m_canvas(new GraphCanvasItem(m_layout)), m_card(new GraphHoverCard(viewport()))
{
    auto *scene = new QGraphicsScene(this);
    // The scene holds a single item that draws the whole graph, so an index for finding items
    // would be upkeep without gain.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene->addItem(m_canvas);
    scene->setSceneRect(m_canvas->boundingRect());
    setScene(scene);
    setBackgroundBrush(theme::canvasDark);
    setFrameShape(QFrame::NoFrame);
    // The bars are only hidden: panning still works by setting their values.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::Antialiasing);
    // Without tracking, moves arrive only while a button is down, and hovering would not work.
    viewport()->setMouseTracking(true);
    centerOn(0, 0);

    m_frames.setInterval(frameMs);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &RelationGraphView::advance);
    m_showCard.setSingleShot(true);
    m_showCard.setInterval(hoverDelayMs);
    connect(&m_showCard, &QTimer::timeout, this, &RelationGraphView::showCard);
    m_hideCard.setSingleShot(true);
    m_hideCard.setInterval(hoverDelayMs);
    connect(&m_hideCard, &QTimer::timeout, m_card, &QWidget::hide);
}

RelationGraphView::~RelationGraphView() = default;

void RelationGraphView::setGraph(const GraphData &graph)
{
    m_graph = graph;
    QStringList ids;
    QHash<QString, int> indexOf;
    ids.reserve(graph.vertices.size());
    for (const GraphVertex &vertex : graph.vertices) {
        // The index is the vertex's place in both `ids` and `graph.vertices`, which lets the
        // layout and the canvas share the same edge pairs.
        indexOf.insert(vertex.id, int(ids.size()));
        ids.append(vertex.id);
    }
    QList<std::pair<int, int>> edges;
    edges.reserve(graph.edges.size());
    for (const GraphEdge &edge : graph.edges)
        edges.append({indexOf.value(edge.srcId, -1), indexOf.value(edge.dstId, -1)});
    // An edge with an end outside the vertex list got -1 there and is dropped, so neither the
    // layout nor the canvas receives a bad index.
    edges.removeIf([](const std::pair<int, int> &edge) { return edge.first < 0 || edge.second < 0; });

    m_layout.setGraph(ids, edges);
    m_canvas->setGraph(graph.vertices, edges);
    // The old indices may now mean other vertices, so hover and press are forgotten; the next
    // mouse move finds the hovered vertex anew.
    m_hovered = -1;
    m_pressed = -1;
    m_showCard.stop();
    // The card goes by id rather than index, so it may stay open when its vertex is also in the
    // new graph.
    if (!indexOf.contains(m_card->vertexId()))
        m_card->hide();
    fitOnce();
    m_calmFrames = 0;
    m_frames.start();
}

void RelationGraphView::fitOnce()
{
    // Fitted once, at a size the user sees: a graph set before the view is shown waits for it.
    if (m_fitted || m_graph.vertices.isEmpty() || !isVisible())
        return;
    // Set for good, so later graphs and resizes leave the user's zoom and pan alone.
    m_fitted = true;
    // The first graph starts in a disc that grows with the number of vertices; show all of it.
    const qreal radius = 60 * qSqrt(qreal(m_graph.vertices.size())) + 4 * GraphCanvasItem::vertexRadius;
    const qreal side = qMin(viewport()->width(), viewport()->height());
    // The factor 2.4 is the diameter plus a fifth as margin: a radius of 600 in a 720-pixel view
    // gives 720 / 1440 = 0.5. The upper bound of 1 keeps small graphs from being magnified.
    const qreal scale = qBound(minScale, side / (2.4 * radius), 1.0);
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(0, 0);
}

void RelationGraphView::advance()
{
    const qreal longest = m_layout.step();
    // The calm frames must be consecutive: one visible move after 29 of them starts the count at 0
    // again.
    m_calmFrames = longest < calmMove ? m_calmFrames + 1 : 0;
    if (m_calmFrames >= calmFramesToStop)
        m_frames.stop();
    placeCard();
    viewport()->update();
}

std::optional<QPoint> RelationGraphView::viewportPositionOf(const QString &vertexId) const
{
    const qsizetype index = m_layout.ids().indexOf(vertexId);
    if (index < 0)
        return std::nullopt;
    return mapFromScene(m_layout.position(int(index)));
}

int RelationGraphView::vertexAtViewport(const QPoint &point) const
{
    return m_canvas->vertexAt(mapToScene(point));
}

void RelationGraphView::hoverOver(int index)
{
    // Moves within the same vertex end here; otherwise each would restart the delay and the card
    // would wait for the pointer to stop.
    if (index == m_hovered)
        return;
    m_hovered = index;
    m_canvas->setHovered(index);
    m_layout.setPinned(index);
    if (index >= 0) {
        // Coming back to a vertex in time keeps an open card from being hidden. When the pointer
        // goes straight to another vertex, the old card stays until the new one replaces it.
        m_hideCard.stop();
        m_showCard.start();
    } else {
        m_showCard.stop();
        if (m_card->isVisible())
            m_hideCard.start();
    }
}

void RelationGraphView::showCard()
{
    if (m_hovered < 0 || m_hovered >= m_graph.vertices.size())
        return;
    m_card->showVertex(m_graph.vertices.at(m_hovered));
    placeCard();
    m_card->show();
    m_card->raise();
}

void RelationGraphView::placeCard()
{
    if (!m_card->isVisible() && !m_showCard.isActive())
        return;
    const qsizetype index = m_layout.ids().indexOf(m_card->vertexId());
    if (index < 0)
        return;
    const QPoint centre = mapFromScene(m_layout.position(int(index)));
    // The zoom is uniform, so m11 alone turns the radius into pixels. The gap of 6 and 12 pixels
    // does not scale.
    const int radius = qCeil(GraphCanvasItem::vertexRadius * transform().m11());
    m_card->move(centre + QPoint(radius + 6, -radius - 12));
}

void RelationGraphView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    m_pressPoint = event->position().toPoint();
    m_lastPoint = m_pressPoint;
    m_pressed = vertexAtViewport(m_pressPoint);
    m_dragging = false;
    // A press beside the vertices pans; one on a vertex may become a drag or a tap, which the
    // later events decide.
    m_panning = m_pressed < 0;
    if (m_panning)
        viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void RelationGraphView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        if (m_panning) {
            const QPoint delta = point - m_lastPoint;
            // The scroll values move against the pointer, so the drawing follows it: 10 pixels to
            // the right lowers the horizontal value by 10.
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
            placeCard();
        } else if (m_pressed >= 0 && (m_dragging || (point - m_pressPoint).manhattanLength() > 4)) {
            // Small jitters still count as a tap: an offset of (2, 2) sums to 4 and does nothing,
            // while (3, 2) starts the drag. Once begun, the drag goes on even back at the pressed
            // point.
            m_dragging = true;
            m_layout.setPosition(m_pressed, mapToScene(point));
            // The layout may have settled and stopped; it must run again for the other vertices to
            // react to the move.
            m_calmFrames = 0;
            if (!m_frames.isActive())
                m_frames.start();
            viewport()->update();
        }
        m_lastPoint = point;
        event->accept();
        // Hovering is left alone while the left button is down, so passing over other vertices
        // neither pins them nor opens their cards.
        return;
    }
    hoverOver(vertexAtViewport(point));
    event->accept();
}

void RelationGraphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const int pressed = m_pressed;
    // Worked out before the state is reset below. A tap needs press and release on the same vertex
    // with no drag between.
    const bool tapped =
        pressed >= 0 && !m_dragging && vertexAtViewport(event->position().toPoint()) == pressed;
    m_pressed = -1;
    m_dragging = false;
    m_panning = false;
    viewport()->unsetCursor();
    event->accept();
    if (tapped && pressed < m_graph.vertices.size()) {
        // A copy, because a receiver may call setGraph() and replace m_graph while the signal's
        // references are still in use.
        const GraphVertex vertex = m_graph.vertices.at(pressed);
        Q_EMIT vertexTapped(vertex.id, vertex.type);
    }
}

void RelationGraphView::wheelEvent(QWheelEvent *event)
{
    // The exponent makes equal turns equal ratios: one usual notch of 120 zooms by about 1.2, and
    // -120 undoes it.
    const qreal factor = qPow(1.0015, event->angleDelta().y());
    const qreal scale = transform().m11();
    const qreal bounded = qBound(minScale, scale * factor, maxScale);
    // scale() multiplies the current zoom, hence the division. From 3.9 a notch would reach 4.67;
    // it is held at 4, a factor of about 1.03.
    this->scale(bounded / scale, bounded / scale);
    placeCard();
    event->accept();
}

void RelationGraphView::leaveEvent(QEvent *event)
{
    // Leaving counts as hovering over nothing, which unpins the vertex and starts hiding an open
    // card.
    hoverOver(-1);
    QGraphicsView::leaveEvent(event);
}

void RelationGraphView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitOnce();
    placeCard();
}

void RelationGraphView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    fitOnce();
}

} // namespace hl

#include "moc_relation_graph_view.cpp"
