#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace hl {

// The main floating button: a round blue button with a plus that turns an eighth of a turn into a
// cross while the action column is open, over 200 ms.
class RotatingPlusButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RotatingPlusButton(QWidget *parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // The plus's turn in degrees: 0 closed, 45 open (in between while it turns).
    double angle() const { return m_angle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_open = false;
    double m_angle = 0;
    QVariantAnimation m_turn;
};

} // namespace hl
