#pragma once

#include "features/collab/models/graph_data.h"
#include "features/collab/view_models/force_layout.h"

#include <QGraphicsView>
#include <QTimer>

#include <optional>

namespace hl {

class GraphCanvasItem;
class GraphHoverCard;

// The force-directed drawing of the relation graph: the layout moves a frame at a time while it is
// settling, the wheel zooms around the pointer, dragging the background pans, dragging a vertex moves
// it, and a click on a vertex taps it. Resting on a vertex for half a second shows its card; leaving
// it hides the card after the same delay. The vertex under the pointer holds still.
class RelationGraphView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr int hoverDelayMs = 500;

    explicit RelationGraphView(QWidget *parent = nullptr);
    ~RelationGraphView() override;

    // A new graph; vertices shown before keep their places.
    void setGraph(const GraphData &graph);
    const GraphData &graph() const { return m_graph; }

    // One layout step and a redraw: what the animation does on each frame.
    void advance();
    bool isAnimating() const { return m_frames.isActive(); }

    // Where the vertex is drawn, in viewport pixels (for pointing at it); none when not shown.
    std::optional<QPoint> viewportPositionOf(const QString &vertexId) const;
    GraphHoverCard *hoverCard() const { return m_card; }
    const ForceLayout &layout() const { return m_layout; }

Q_SIGNALS:
    void vertexTapped(const QString &id, const QString &type);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int vertexAtViewport(const QPoint &point) const;
    void hoverOver(int index);
    void showCard();
    void placeCard();
    void fitOnce();

    GraphData m_graph;
    ForceLayout m_layout;
    GraphCanvasItem *m_canvas;
    GraphHoverCard *m_card;
    QTimer m_frames;
    QTimer m_showCard;
    QTimer m_hideCard;
    int m_hovered = -1;
    int m_pressed = -1;
    bool m_dragging = false;
    bool m_panning = false;
    bool m_fitted = false;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    int m_calmFrames = 0;
};

} // namespace hl
