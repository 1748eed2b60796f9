#pragma once

#include "features/automation/views/script_icon_cache.h"

#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace hl {

class NewScenarioViewModel;
struct ScriptNode;

// The scenario canvas: an area three times the page, panned by dragging empty space and zoomed by
// the wheel (0.1 to 4 times), showing the scenario's nodes as icons with the edges between them, or,
// while there is none, one add button in the middle. Outside connection mode a node is dragged to
// move it and clicked for its menu; in connection mode clicks pick the ends of a new edge and every
// edge offers a delete button. Everything is painted from the view model; nothing is a child widget.
class ScriptTreeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal minScale = 0.1;
    static constexpr qreal maxScale = 4.0;

    explicit ScriptTreeView(NewScenarioViewModel &viewModel, QWidget *parent = nullptr);

    // The canvas area, where nodes without a place are put.
    void setAreaSize(QSizeF area);
    QSizeF areaSize() const { return m_area; }
    // The first view: the canvas shifted by the page's size divided by 1.5 and shown at 0.8.
    void centerContent(QSizeF pageSize);

    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Shows canvas point p at p * scale + offset; the scale is kept within its limits.
    void setTransform(qreal scale, QPointF offset);
    // Zooms by `factor`, keeping the canvas point under `anchor` (in this widget) where it is.
    void zoomBy(qreal factor, QPointF anchor);
    QPointF mapToCanvas(QPointF point) const { return (point - m_offset) / m_scale; }
    QPointF mapFromCanvas(QPointF point) const { return point * m_scale + m_offset; }
    // Where the add button of an empty canvas sits, in canvas units.
    QRectF addButtonRect() const;
    // Where `node` (the root: the add button) is shown, in this widget's coordinates.
    QRectF shownRectOf(const ScriptNode &node) const;
    // The part of the canvas this widget shows, in canvas units.
    QRectF visibleCanvasRect() const;

Q_SIGNALS:
    // A node was clicked outside connection mode (the root: the add button of the empty canvas).
    void nodeOptionsRequested(const std::shared_ptr<hl::ScriptNode> &node);
    void removeNodeRequested(const std::shared_ptr<hl::ScriptNode> &node);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Target { None, Node, NodeDelete, EdgeDelete, AddButton };
    struct Hit
    {
        Target target = Target::None;
        std::shared_ptr<ScriptNode> node;
        QString targetId;
    };

    // Tells the scenario what is in view, where the nodes the user adds go.
    void reportVisibleArea();
    Hit hitAt(QPointF canvasPoint) const;
    std::shared_ptr<ScriptNode> nodeAt(QPointF canvasPoint) const;
    void click(const Hit &hit);
    const QStringList &labelLinesOf(const QString &name);
    void paintAddButton(QPainter &painter);
    void paintEdgeDeleteButtons(QPainter &painter, const QRectF &visible);
    // The edges drawn once for an area around the view: a pan only moves the picture, and it is drawn
    // again when the view leaves that area, the zoom changes or the scenario does.
    void paintEdges(QPainter &painter, const QRectF &visible);

    NewScenarioViewModel &m_viewModel;
    QSizeF m_area;
    qreal m_scale = 1;
    QPointF m_offset;
    QString m_hoveredId;
    Hit m_press;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    bool m_pressed = false;
    bool m_dragging = false;
    QHash<QString, QStringList> m_labelLines;
    ScriptIconCache m_icons;
    QPixmap m_edgeLayer;
    QRectF m_edgeLayerArea;
    qreal m_edgeLayerScale = 0;
};

} // namespace hl
