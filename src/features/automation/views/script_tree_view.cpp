/*
 * Draws a scenario's nodes and links on a canvas that can be panned and zoomed, and turns mouse
 * input into node moves, view-model calls and signals. A widget point is the canvas point times
 * the scale plus the offset, and painting and hit testing both rely on that mapping. A press
 * remembers what lay under it, and the drag or click that follows acts on that. The links are kept
 * in a pixmap between paints, because redrawing them for each small pan would be costly.
 */
#include "features/automation/views/script_tree_view.h"

#include "features/automation/models/script_node.h"
#include "features/automation/view_models/new_scenario_view_model.h"
#include "features/automation/views/connection_painter.h"
#include "features/automation/views/draggable_script_icon.h"
#include "features/automation/views/script_icon.h"
#include "ui/theme_colors.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

namespace hl {

namespace {

constexpr qreal edgeButtonSize = 24;
constexpr qreal addButtonRadius = 30;

QRectF edgeButtonAt(QPointF centre)
{
    return {centre - QPointF(edgeButtonSize / 2, edgeButtonSize / 2), QSizeF(edgeButtonSize, edgeButtonSize)};
}

} // namespace

ScriptTreeView::ScriptTreeView(NewScenarioViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("scriptTreeView"));
    // Moves must arrive with no button held, since hovering decides which node shows its delete
    // button.
    setMouseTracking(true);
    // Promises Qt that every exposed pixel is painted; the fill at the start of paintEvent keeps
    // that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An empty area contains no visible rectangle, so the next paint has to redraw the link layer.
    // A change of connection mode needs only a repaint, as the delete buttons on links are not
    // part of the layer.
    const auto redrawEdges = [this] {
        m_edgeLayerArea = QRectF();
        update();
    };
    connect(&m_viewModel, &NewScenarioViewModel::nodesChanged, this, redrawEdges);
    connect(&m_viewModel, &NewScenarioViewModel::positionsChanged, this, redrawEdges);
    connect(&m_viewModel, &NewScenarioViewModel::connectionModeChanged, this, [this] { update(); });
}

void ScriptTreeView::setAreaSize(QSizeF area)
{
    m_area = area;
    m_viewModel.setCanvasArea(area);
    update();
}

void ScriptTreeView::centerContent(QSizeF pageSize)
{
    // In an area three pages wide the middle lies at 1.5 pages, which lands at 1.5 × 0.8 - 1 /
    // 1.5, about 0.53 of the page and so near its centre. The height works the same way.
    setTransform(0.8, QPointF(-pageSize.width() / 1.5, -pageSize.height() / 1.5));
}

void ScriptTreeView::setTransform(qreal scale, QPointF offset)
{
    m_scale = std::clamp(scale, minScale, maxScale);
    m_offset = offset;
    // Panning, zooming and centring all end here, so the view model learns of each change in the
    // visible part; resizeEvent covers a change of size.
    reportVisibleArea();
    update();
}

QRectF ScriptTreeView::visibleCanvasRect() const
{
    return {mapToCanvas(QPointF(0, 0)), mapToCanvas(QPointF(width(), height()))};
}

void ScriptTreeView::reportVisibleArea()
{
    m_viewModel.setVisibleArea(visibleCanvasRect());
}

void ScriptTreeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reportVisibleArea();
}

// Gives widget coordinates. The root is not drawn as an icon, so it answers with the place of the
// add button.
QRectF ScriptTreeView::shownRectOf(const ScriptNode &node) const
{
    const QRectF onCanvas = node.id == m_viewModel.rootNode().id
                                ? addButtonRect()
                                : ScriptIcon::bounds(m_viewModel.nodePositions().value(node.id));
    return {mapFromCanvas(onCanvas.topLeft()), mapFromCanvas(onCanvas.bottomRight())};
}

void ScriptTreeView::zoomBy(qreal factor, QPointF anchor)
{
    // Keeps the canvas point under the anchor where it is. From scale 1 and offset 0, a factor of
    // 1.2 at anchor 100 gives the offset 100 - 100 × 1.2 = -20, and 100 × 1.2 - 20 is 100 again.
    const QPointF fixed = mapToCanvas(anchor);
    // Clamped here although setTransform clamps too: the offset must be worked out with the scale
    // that will really apply, or zooming at a limit would shift the canvas.
    const qreal scale = std::clamp(m_scale * factor, minScale, maxScale);
    setTransform(scale, anchor - fixed * scale);
}

QRectF ScriptTreeView::addButtonRect() const
{
    // The middle of the area, which is three pages wide and high.
    return {QPointF(m_area.width() / 2 - addButtonRadius, m_area.height() / 2 - addButtonRadius),
            QSizeF(2 * addButtonRadius, 2 * addButtonRadius)};
}

// The lines depend on the name alone, so each name is broken once and renaming a node simply adds
// an entry. Use the reference before the next call, which may insert into the cache.
const QStringList &ScriptTreeView::labelLinesOf(const QString &name)
{
    auto lines = m_labelLines.find(name);
    if (lines == m_labelLines.end())
        lines = m_labelLines.insert(name, ScriptIcon::labelLines(name));
    return *lines;
}

void ScriptTreeView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), theme::pageBackground);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(m_offset);
    painter.scale(m_scale, m_scale);
    const QRectF visible =
        QRectF(mapToCanvas(event->rect().topLeft()), mapToCanvas(event->rect().bottomRight()))
            .adjusted(-1, -1, 1, 1);

    const ScriptNode &root = m_viewModel.rootNode();
    // With no children the add button is all there is to show; hitAt makes the same distinction
    // and must stay in step.
    if (root.children.isEmpty()) {
        paintAddButton(painter);
        return;
    }
    paintEdges(painter, visible);
    const QHash<QString, QPointF> &positions = m_viewModel.nodePositions();

    const bool connecting = m_viewModel.isConnectionMode();
    const std::shared_ptr<ScriptNode> &source = m_viewModel.connectionSource();
    // Icons are placed in widget pixels and get the scale as an argument, so the canvas transform
    // is taken off for them. It is put back for the delete buttons, which are drawn in canvas
    // units.
    const QTransform canvasTransform = painter.transform();
    painter.resetTransform();
    for (const auto &node : m_viewModel.allNodes()) {
        if (node->id == root.id)
            continue;
        const QPointF at = positions.value(node->id);
        if (!ScriptIcon::bounds(at).adjusted(-8, -8, 8, 8).intersects(visible))
            continue;
        const bool selected = source && source->id == node->id;
        m_icons.paint(painter, mapFromCanvas(at), DraggableScriptIcon::look(*node, connecting, selected),
                      labelLinesOf(node->name), m_scale, devicePixelRatioF());
        if (!connecting && node->id == m_hoveredId) {
            painter.setTransform(canvasTransform);
            ScriptIcon::paintDeleteButton(painter, at);
            painter.resetTransform();
        }
    }
    painter.setTransform(canvasTransform);
    if (connecting)
        paintEdgeDeleteButtons(painter, visible);
}

void ScriptTreeView::paintEdges(QPainter &painter, const QRectF &visible)
{
    // Reused while the scale is unchanged and the layer still covers the exposed part. A layer
    // made for 800 by 600 units measures 1600 by 1200, so a pan of up to 400 units sideways only
    // shifts the pixmap.
    if (m_edgeLayerScale != m_scale || !m_edgeLayerArea.contains(visible)) {
        // Half a view more on every side.
        m_edgeLayerArea = visible.adjusted(-visible.width() / 2, -visible.height() / 2, visible.width() / 2,
                                           visible.height() / 2);
        m_edgeLayerScale = m_scale;
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels: 1600 units at scale 0.5 and a ratio of 2 need 1600 pixels.
        m_edgeLayer = QPixmap((m_edgeLayerArea.size() * m_scale * ratio).toSize());
        m_edgeLayer.setDevicePixelRatio(ratio);
        m_edgeLayer.fill(Qt::transparent);
        QPainter layer(&m_edgeLayer);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.scale(m_scale, m_scale);
        // Comes after the scale, so the shift is in canvas units and brings the area's corner to
        // the pixmap's origin.
        layer.translate(-m_edgeLayerArea.topLeft());
        ConnectionPainter(m_viewModel.nodePositions(), m_viewModel.nodesAsMap())
            .paint(layer, m_edgeLayerArea);
    }
    // Drawn untransformed, pixel for pixel.
    painter.save();
    painter.resetTransform();
    // Rounded to a whole position, since a fractional one could blur the pixmap.
    painter.drawPixmap(mapFromCanvas(m_edgeLayerArea.topLeft()).toPoint(), m_edgeLayer);
    painter.restore();
}

void ScriptTreeView::paintAddButton(QPainter &painter)
{
    const QRectF button = addButtonRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::scenarioAddButton);
    painter.drawEllipse(button);
    painter.setPen(QPen(theme::onScenarioMark, 3));
    const QPointF centre = button.center();
    painter.drawLine(centre - QPointF(10, 0), centre + QPointF(10, 0));
    painter.drawLine(centre - QPointF(0, 10), centre + QPointF(0, 10));
}

void ScriptTreeView::paintEdgeDeleteButtons(QPainter &painter, const QRectF &visible)
{
    const QHash<QString, QPointF> &positions = m_viewModel.nodePositions();
    painter.setBrush(theme::scenarioEdgeDelete);
    for (const auto &node : m_viewModel.allNodes()) {
        // Looked up with constFind because value() would give a missing node the position 0,0 and
        // put a button on a link that has no place.
        const auto from = positions.constFind(node->id);
        if (from == positions.constEnd())
            continue;
        for (const QString &targetId : node->connections) {
            const auto to = positions.constFind(targetId);
            if (to == positions.constEnd())
                continue;
            const QRectF button = edgeButtonAt(ConnectionPainter::midpoint(*from, *to));
            if (!button.intersects(visible))
                continue;
            painter.setPen(QPen(theme::onScenarioMark, 2));
            painter.setBrush(theme::scenarioEdgeDelete);
            painter.drawEllipse(button);
            const QRectF cross = button.adjusted(8, 8, -8, -8);
            painter.drawLine(cross.topLeft(), cross.bottomRight());
            painter.drawLine(cross.topRight(), cross.bottomLeft());
        }
    }
}

std::shared_ptr<ScriptNode> ScriptTreeView::nodeAt(QPointF canvasPoint) const
{
    const ScriptNodes nodes = m_viewModel.allNodes();
    const QHash<QString, QPointF> &positions = m_viewModel.nodePositions();
    // The last painted is on top.
    for (auto node = nodes.crbegin(); node != nodes.crend(); ++node) {
        if ((*node)->id == m_viewModel.rootNode().id)
            continue;
        if (ScriptIcon::bounds(positions.value((*node)->id)).contains(canvasPoint))
            return *node;
    }
    return nullptr;
}

// Tests what is painted on top first: in connection mode the buttons on links come before the
// nodes they may cover. A node's own delete button counts only while that node is hovered, because
// it is not drawn otherwise.
ScriptTreeView::Hit ScriptTreeView::hitAt(QPointF canvasPoint) const
{
    if (m_viewModel.rootNode().children.isEmpty()) {
        const QRectF button = addButtonRect();
        const QPointF fromCentre = canvasPoint - button.center();
        // Compares squared distances, so only the round button counts: 25 right and 25 down gives
        // 1250, over 900, and misses although it lies in the bounding square.
        if (QPointF::dotProduct(fromCentre, fromCentre) <= addButtonRadius * addButtonRadius)
            return {.target = Target::AddButton};
        return {};
    }
    const QHash<QString, QPointF> &positions = m_viewModel.nodePositions();
    if (m_viewModel.isConnectionMode()) {
        for (const auto &node : m_viewModel.allNodes()) {
            const auto from = positions.constFind(node->id);
            if (from == positions.constEnd())
                continue;
            for (const QString &targetId : node->connections) {
                const auto to = positions.constFind(targetId);
                if (to != positions.constEnd() &&
                    edgeButtonAt(ConnectionPainter::midpoint(*from, *to)).contains(canvasPoint))
                    return {.target = Target::EdgeDelete, .node = node, .targetId = targetId};
            }
        }
    }
    std::shared_ptr<ScriptNode> node = nodeAt(canvasPoint);
    if (!node)
        return {};
    if (!m_viewModel.isConnectionMode() && node->id == m_hoveredId &&
        ScriptIcon::deleteButton(positions.value(node->id)).contains(canvasPoint))
        return {.target = Target::NodeDelete, .node = node};
    return {.target = Target::Node, .node = node};
}

bool ScriptTreeView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (hitAt(mapToCanvas(help->pos())).target == Target::AddButton)
            QToolTip::showText(help->globalPos(), QStringLiteral("Add Script or Router"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ScriptTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = event->position();
    m_lastPoint = event->position();
    // Fixed for the whole gesture, so a fast drag keeps its node even when the pointer leaves the
    // icon.
    m_press = hitAt(mapToCanvas(event->position()));
}

void ScriptTreeView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    if (!m_pressed) {
        const std::shared_ptr<ScriptNode> hovered = nodeAt(mapToCanvas(point));
        const QString id = hovered ? hovered->id : QString();
        if (id != m_hoveredId) {
            m_hoveredId = id;
            update();
        }
        return;
    }
    // Until the pointer has gone the platform's drag distance, the press can still become a click,
    // so a slight tremble moves nothing.
    if (!m_dragging && (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // From the press on, so the node (or the canvas) follows the pointer exactly.
    const QPointF movement = point - (m_dragging ? m_lastPoint : m_pressPoint);
    // For a press at x = 100, a first move past the limit at 112 counts 12 and the next at 115
    // counts 3, making 15 in all.
    m_dragging = true;
    m_lastPoint = point;
    // A drag that starts on empty canvas or a button, or takes place in connection mode, pans the
    // view instead.
    const bool movesNode = m_press.target == Target::Node && !m_viewModel.isConnectionMode();
    if (movesNode)
        m_viewModel.moveNode(m_press.node->id, DraggableScriptIcon::dragDelta(movement, m_scale));
    else
        setTransform(m_scale, m_offset + movement);
}

void ScriptTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // Copied because m_press is emptied before the queued click runs. The copy's shared pointer
    // also keeps the node alive until then.
    const Hit press = m_press;
    m_press = {};
    // A finished drag must not count as a click as well, or moving a node would open its options.
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    // Acted on once the mouse event is over: the action may open a dialog or change the scenario.
    QMetaObject::invokeMethod(
        this, [this, press] { click(press); }, Qt::QueuedConnection);
}

void ScriptTreeView::click(const Hit &hit)
{
    switch (hit.target) {
    case Target::None:
        return;
    case Target::AddButton:
        // The root stands for the add button, so adding the first node is asked for as the root's
        // options. The map supplies the shared pointer that the signal carries.
        Q_EMIT nodeOptionsRequested(m_viewModel.nodesAsMap().value(m_viewModel.rootNode().id));
        return;
    case Target::EdgeDelete:
        m_viewModel.removeConnection(hit.node->id, hit.targetId);
        return;
    case Target::NodeDelete:
        Q_EMIT removeNodeRequested(hit.node);
        return;
    case Target::Node:
        if (m_viewModel.isConnectionMode())
            m_viewModel.onNodeTap(hit.node);
        else
            Q_EMIT nodeOptionsRequested(hit.node);
        return;
    }
}

void ScriptTreeView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    // A usual wheel notch of 120 gives 1.0015 to the power 120, about 1.2, and -120 gives its
    // inverse. Being a power, many small touchpad steps add up to the same zoom as one large step.
    zoomBy(qPow(1.0015, steps), event->position());
    event->accept();
}

void ScriptTreeView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // No moves arrive once the pointer is outside, so without this the last hovered node would
    // keep its delete button.
    if (!m_hoveredId.isEmpty()) {
        m_hoveredId.clear();
        update();
    }
}

} // namespace hl

#include "moc_script_tree_view.cpp"
