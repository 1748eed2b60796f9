#pragma once

#include "ui/theme_colors.h"

#include <QColor>
#include <QWidget>

namespace hl {

// A thin vertical bar between two columns that resizes one of them. The owner gives the column's size,
// the range it may take and the bar's look; every horizontal drag step moves the size by the pointer's
// move, clamped to the range, and reports it.
class DragHandle : public QWidget
{
    Q_OBJECT
public:
    // Which side of the bar the sized column stands on: dragging away from it widens it.
    enum class Column { Left, Right };

    explicit DragHandle(Column sized, QWidget *parent = nullptr);

    // The bar's width and the line drawn down its middle.
    void setLine(int width, int lineWidth, const QColor &colour);
    void setRange(double minimum, double maximum);
    // The column's size now, clamped to the range; not reported back.
    void setSize(double size);
    double size() const { return m_size; }
    // One horizontal step of the pointer, as a drag makes it.
    void dragBy(double deltaX);

Q_SIGNALS:
    void resized(double size);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Column m_sized;
    int m_lineWidth = 2;
    QColor m_colour = theme::divider;
    double m_minimum = 0;
    double m_maximum = 0;
    double m_size = 0;
    double m_lastX = 0;
};

} // namespace hl
