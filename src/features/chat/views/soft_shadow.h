#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace hl {

// A soft shadow under a floating widget with round corners: a sibling just below it that follows its
// place and size. It shows a picture made once per size; a graphics effect would render the widget
// and blur it again whenever anything under it is repainted, on every step of a scroll.
class SoftShadow : public QWidget
{
    Q_OBJECT
public:
    // `target` must have a parent; the shadow reaches `blur` pixels beyond it, moved by `offset`.
    SoftShadow(QWidget *target, int cornerRadius, int blur, QPoint offset, QColor colour);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void drawPicture();

    QWidget *m_target;
    int m_cornerRadius;
    int m_blur;
    QPoint m_offset;
    QColor m_colour;
    QPixmap m_picture;
};

} // namespace hl
