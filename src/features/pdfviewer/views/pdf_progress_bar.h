#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace hl {

// A thin track whose filled part, a left-to-right gradient of two shades, is as wide as the track
// times the progress; a new progress slides there in 300 ms.
class PdfProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit PdfProgressBar(QWidget *parent = nullptr);

    void setProgress(double progress);
    void setShades(const QColor &light, const QColor &medium);

    // The fraction filled right now, mid-animation included.
    double shownProgress() const { return m_shown; }

    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation m_slide;
    double m_target = 0.0;
    double m_shown = 0.0;
    QColor m_light;
    QColor m_medium;
};

} // namespace hl
