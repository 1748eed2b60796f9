#pragma once

#include <QColor>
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

    // The brightest spoke's colour (grey unless set); on a coloured button it has to stand out.
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
    QColor m_colour;
};

} // namespace hl
