/*
 * Shows the state of an answer's sources in one widget: a pulsing circle while loading, a pulsing
 * dot with status lines while a web search loads, and a clickable pill once loading is over. The
 * mode is not stored but worked out from the loading and web-search flags; each setter that
 * changes something calls refresh, which brings labels, cursor, size and painting into line with
 * it. An endless animation drives the pulse through m_value. The two text lines are child labels,
 * while the circle, the dot and the pill are painted by hand.
 */
#include "features/ai/views/source_button.h"

#include "features/ai/views/source_button_painter.h"
#include "ui/theme_colors.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hl {

namespace {

constexpr int pulseBox = 36;
constexpr qreal pulseCircle = 20;
constexpr int dotBox = 20;
constexpr qreal progressPulseCircle = 8;
constexpr qreal dotSize = 8;
constexpr int rowSpacing = 8;
constexpr int pillGap = 8; // above the pill, away from the answer
constexpr int pillHeight = 36;
constexpr int pillPadding = 12;
constexpr int arrowSize = 16;
constexpr int statusPixels = 13;
constexpr int detailsPixels = 11;

const QString pillText = QStringLiteral("출처확인하기");

QFont pixelFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

// The summary fits two lines at most; what does not fit ends the second line in an ellipsis.
class TwoLineLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setFullText(const QString &text)
    {
        // The whole text is kept because the label's own text is the shortened one; a wider label
        // can then show more of it again.
        m_fullText = text;
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        relayout();
    }

private:
    void relayout()
    {
        // At least 1, so that the line layout gets a positive width even before the label has a
        // size.
        const int width = std::max(1, contentsRect().width());
        QTextLayout layout(m_fullText, font());
        layout.beginLayout();
        QStringList lines;
        int consumed = 0;
        while (lines.size() < 2) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            consumed = line.textStart() + line.textLength();
            // On the second line with text left over, everything from that line's start is elided
            // to the width. If line one takes characters 0 to 19 and line two ends after 38 of 50,
            // the text from character 20 on is shortened and closes the label.
            if (lines.size() == 1 && consumed < m_fullText.size()) {
                const QString rest = m_fullText.mid(line.textStart());
                lines.append(QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width));
                break;
            }
            // Trimmed because a wrapped line carries the space at which it was broken.
            lines.append(m_fullText.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        setText(lines.join(u'\n'));
    }

    QString m_fullText;
};

} // namespace

SourceButton::SourceButton(std::function<void()> onTap, bool isLoading, bool isWebSearch,
                           std::optional<ProgressInfo> progressInfo, std::optional<QColor> textColor,
                           QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_isLoading(isLoading)
    , m_isWebSearch(isWebSearch)
    , m_progressInfo(std::move(progressInfo))
    , m_textColor(std::move(textColor))
    , m_controller(new QVariantAnimation(this))
    , m_status(new QLabel(this))
    , m_details(new TwoLineLabel(this))
{
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(periodMs);
    // A loop count of -1 repeats the run from 0 to 1 until stop is called.
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toDouble();
        update();
    });

    m_status->setFont(pixelFont(font(), statusPixels));
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_status->setWordWrap(true);
    m_details->setFont(pixelFont(font(), detailsPixels));
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_status);
    column->addWidget(m_details);
    auto *row = new QHBoxLayout(this);
    // The dot is painted in the left margin.
    row->setContentsMargins(dotBox + rowSpacing, 0, 0, 0);
    row->addLayout(column, 1);

    // The button can be reached with the Tab key for keyPressEvent, but a click does not move the
    // focus to it.
    setFocusPolicy(Qt::TabFocus);
    // Started here because setLoading returns early when the flag does not change, so it would not
    // start the animation for a button created loading.
    if (m_isLoading)
        m_controller->start();
    refresh();
}

void SourceButton::setLoading(bool isLoading)
{
    if (isLoading == m_isLoading)
        return;
    m_isLoading = isLoading;
    if (m_isLoading) {
        m_controller->start();
    } else {
        m_controller->stop();
        // Stopping leaves m_value where the pulse was; the reset makes the next loading begin with
        // a fresh one.
        m_value = 0;
    }
    refresh();
}

void SourceButton::setWebSearch(bool isWebSearch)
{
    m_isWebSearch = isWebSearch;
    refresh();
}

void SourceButton::setProgressInfo(std::optional<ProgressInfo> progressInfo)
{
    m_progressInfo = std::move(progressInfo);
    refresh();
}

void SourceButton::setTextColor(std::optional<QColor> textColor)
{
    m_textColor = std::move(textColor);
    refresh();
}

SourceButton::Mode SourceButton::mode() const
{
    // Loading is tested first: a finished answer shows the pill whether or not it came from a web
    // search.
    if (!m_isLoading)
        return Mode::Pill;
    return m_isWebSearch ? Mode::ProgressLine : Mode::Pulse;
}

bool SourceButton::isAnimating() const
{
    return m_controller->state() == QAbstractAnimation::Running;
}

QString SourceButton::statusText() const
{
    if (!m_progressInfo)
        return QStringLiteral("AI가 응답을 준비하고 있습니다");
    if (m_progressInfo->action == u"web_search")
        return QStringLiteral("🔍 웹에서 정보를 검색하고 있습니다");
    if (m_progressInfo->action == u"extract_content")
        return QStringLiteral("📄 웹사이트에서 상세한 내용을 추출하고 있습니다");
    // Progress with an action other than the two above gets this general text; having no progress
    // at all is the case handled first.
    return QStringLiteral("🔄 처리 중입니다");
}

QString SourceButton::detailsText() const
{
    return m_progressInfo ? m_progressInfo->detailsDisplay() : QString();
}

QColor SourceButton::statusColor() const
{
    return m_textColor.value_or(theme::strongText);
}

QColor SourceButton::detailsColor() const
{
    if (!m_textColor)
        return theme::blue;
    QColor colour = *m_textColor;
    // The details are fainter than the status by scaling the alpha, which respects a colour that
    // is already translucent: 1.0 becomes 0.8 and 0.5 becomes 0.4.
    colour.setAlphaF(colour.alphaF() * 0.8f);
    return colour;
}

void SourceButton::refresh()
{
    const bool line = mode() == Mode::ProgressLine;
    m_status->setVisible(line);
    m_details->setVisible(line && !detailsText().isEmpty());
    if (line) {
        m_status->setText(statusText());
        // HexArgb keeps the alpha in the style sheet; the plain colour name would drop it.
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(statusColor().name(QColor::HexArgb)));
        // The cast holds because the constructor makes m_details a TwoLineLabel. Setting the text
        // directly would bypass the two-line limit.
        static_cast<TwoLineLabel *>(m_details)->setFullText(detailsText());
        m_details->setStyleSheet(QStringLiteral("color: %1;").arg(detailsColor().name(QColor::HexArgb)));
    }
    setCursor(mode() == Mode::Pill ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The size hint depends on the mode, so the surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

QRect SourceButton::pillRect() const
{
    // The empty rectangle contains no point, which is why mouseReleaseEvent needs no mode check of
    // its own.
    if (mode() != Mode::Pill)
        return {};
    const QFontMetrics metrics(pixelFont(font(), statusPixels));
    // Must add up to the same steps paintEvent takes. With a text of 80 pixels it is 12 + 8 + 6 +
    // 80 + 6 + 16 + 12 = 140.
    const int width =
        pillPadding + int(dotSize) + 6 + metrics.horizontalAdvance(pillText) + 6 + arrowSize + pillPadding;
    return {0, pillGap, width, pillHeight};
}

QRectF SourceButton::progressDotBox() const
{
    // Centres the dot on the status text, which may wrap. A text centred at y 20 puts the top at
    // 10; one centred at 9 would give -1, which is raised to 0 so the dot is not cut off.
    const int top = m_status->isVisible() ? m_status->geometry().center().y() - dotBox / 2 : 0;
    return QRectF(0, std::max(0, top), dotBox, dotBox);
}

QSize SourceButton::sizeHint() const
{
    switch (mode()) {
    case Mode::Pulse:
        return {pulseBox, pulseBox};
    case Mode::Pill: {
        const QRect pill = pillRect();
        // QRect's right and bottom are the last pixels inside, hence the 1. The height is 44, as
        // the gap of 8 above the pill counts too.
        return {pill.right() + 1, pill.bottom() + 1};
    }
    case Mode::ProgressLine:
        break;
    }
    return QWidget::sizeHint().expandedTo(QSize(dotBox, dotBox));
}

QSize SourceButton::minimumSizeHint() const
{
    // Lets the line shrink below its preferred width, as the texts can wrap or be elided; the
    // pulse and the pill keep their full size.
    if (mode() == Mode::ProgressLine)
        return QSize(dotBox + rowSpacing, dotBox).expandedTo(QWidget::minimumSizeHint());
    return sizeHint();
}

void SourceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (mode()) {
    case Mode::Pulse:
        paintPulse(painter, QRectF(0, 0, pulseBox, pulseBox), m_value, pulseCircle, theme::blue);
        return;
    case Mode::ProgressLine: {
        const QRectF box = progressDotBox();
        paintPulse(painter, box, m_value, progressPulseCircle, theme::blue);
        paintDot(painter, box, dotSize, theme::lightBlue);
        return;
    }
    case Mode::Pill:
        break;
    }
    const QRectF pill = pillRect();
    QPainterPath outline;
    outline.addRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), pill.height() / 2, pill.height() / 2);
    if (m_hovered)
        painter.fillPath(outline, theme::lightGrey);
    const QColor textColour = m_textColor.value_or(theme::text);
    // From here x moves along the pill. With a text of 80 pixels the dot is at 12 to 20, the text
    // at 26 to 106 and the arrow at 112 to 128, leaving the padding of 12 before the edge at 140.
    qreal x = pill.left() + pillPadding;
    paintDot(painter, QRectF(x, pill.top(), dotSize, pill.height()), dotSize, theme::lightBlue);
    x += dotSize + 6;
    const QFont textFont = pixelFont(font(), statusPixels);
    painter.setFont(textFont);
    painter.setPen(textColour);
    const int textWidth = QFontMetrics(textFont).horizontalAdvance(pillText);
    painter.drawText(QRectF(x, pill.top(), textWidth, pill.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     pillText);
    x += textWidth + 6;
    paintForwardArrow(painter, QRectF(x, pill.center().y() - arrowSize / 2.0, arrowSize, arrowSize),
                      textColour);
}

void SourceButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the pill counts; the gap above it and the space beside it belong
    // to the widget but do not react.
    if (event->button() == Qt::LeftButton && pillRect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SourceButton::keyPressEvent(QKeyEvent *event)
{
    const bool activates =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // While loading, or without a callback, the keys go on to the base class like any others.
    if (activates && mode() == Mode::Pill && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SourceButton::enterEvent(QEnterEvent *event)
{
    // Set for the whole widget, so the pill is also shaded while the pointer is beside it. The
    // flag is kept in the loading modes too, but only the pill uses it.
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SourceButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace hl

#include "moc_source_button.cpp"
