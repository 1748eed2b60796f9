#pragma once

#include <QWidget>

namespace hl {

// The thin line between the editor and the AI chat panel: a column-resize cursor, and every
// horizontal drag step reported as the pointer's move since the last one.
class ChatPanelDivider : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPanelDivider(QWidget *parent = nullptr);

Q_SIGNALS:
    void dragged(double deltaX);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_lastX = 0;
};

} // namespace hl
