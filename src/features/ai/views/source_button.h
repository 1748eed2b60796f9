#pragma once

#include "features/ai/models/progress_info.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace hl {

// The control under an AI answer: a pulse while the answer comes, a line naming the web-search
// service's current step for web-search answers, and once done the "출처확인하기" pill that opens the
// answer's sources through onTap.
class SourceButton : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Pulse, ProgressLine, Pill };

    // One period of the pulse.
    static constexpr int periodMs = 1500;

    SourceButton(std::function<void()> onTap, bool isLoading, bool isWebSearch,
                 std::optional<ProgressInfo> progressInfo = std::nullopt,
                 std::optional<QColor> textColor = std::nullopt, QWidget *parent = nullptr);

    // Turning loading on starts the pulse; turning it off stops it at its start.
    void setLoading(bool isLoading);
    void setWebSearch(bool isWebSearch);
    void setProgressInfo(std::optional<ProgressInfo> progressInfo);
    void setTextColor(std::optional<QColor> textColor);

    Mode mode() const;
    // The pulse's position in its period, 0 to 1.
    double animationValue() const { return m_value; }
    bool isAnimating() const;
    // The progress line's texts; the details are empty when the line has no second row.
    QString statusText() const;
    QString detailsText() const;
    // Where the pill is drawn, in this widget's coordinates (empty unless the pill shows).
    QRect pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();
    QColor statusColor() const;
    QColor detailsColor() const;
    QRectF progressDotBox() const;

    std::function<void()> m_onTap;
    bool m_isLoading;
    bool m_isWebSearch;
    std::optional<ProgressInfo> m_progressInfo;
    std::optional<QColor> m_textColor;
    QVariantAnimation *m_controller;
    double m_value = 0;
    bool m_hovered = false;
    QLabel *m_status;
    QLabel *m_details;
};

} // namespace hl
