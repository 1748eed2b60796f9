#pragma once

#include <QWidget>

#include <functional>

namespace hl {

// The 2 px bar between the sidebar and the main area; a horizontal drag hands each step's delta on.
class SidebarDivider : public QWidget
{
    Q_OBJECT
public:
    static constexpr int thickness = 2;

    explicit SidebarDivider(std::function<void(int delta)> onDrag, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(int)> m_onDrag;
    int m_lastX = 0;
};

} // namespace hl
