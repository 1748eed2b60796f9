#pragma once

#include <QTimer>
#include <QWidget>

namespace hl {

// A spinner of rotating spokes in a 24 x 24 box (radius 12). It animates only while visible.
class ActivitySpinner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spokeCount = 12;
    static constexpr int radius = 12;

    explicit ActivitySpinner(QWidget *parent = nullptr);

    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace hl
