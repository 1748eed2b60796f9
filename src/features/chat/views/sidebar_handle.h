#pragma once

#include <QWidget>

namespace hl {

// The 2-pixel bar beside the sidebar; dragging it sideways reports how far the mouse moved.
class SidebarHandle : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarHandle(QWidget *parent = nullptr);

Q_SIGNALS:
    void dragged(int dx);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_lastX = 0;
};

} // namespace hl
