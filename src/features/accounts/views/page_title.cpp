/*
 * Draws a label's text with line breaks of its own. Measuring and painting both go through layOut,
 * so the height reported for a width matches the lines drawn at that width. sizeHint measures with
 * practically unlimited room, heightForWidth with the width on offer, and paintEvent with the
 * width the label really has.
 */
#include "features/accounts/views/page_title.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <limits>

namespace hl {

namespace {

constexpr int titlePixelSize = 26;

// Counts the space character only; for a text of nothing but spaces it gives the full length.
qsizetype leadingBlanks(const QString &text)
{
    qsizetype blanks = 0;
    while (blanks < text.size() && text.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return blanks;
}

} // namespace

PageTitle::PageTitle(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = font();
    titleFont.setPixelSize(titlePixelSize);
    titleFont.setBold(true);
    setFont(titleFont);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal PageTitle::layOut(QTextLayout &layout, qreal width) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment() & Qt::AlignHorizontal_Mask);
    // Leading blanks push the whole text in, as a column of its own: every line starts where the
    // first one's text does, and no line break falls among the blanks.
    const qsizetype blanks = leadingBlanks(text());
    // Capped at half the width, so the lines keep some room: blanks 30 wide in a label of 40
    // indent by 20 and leave 20.
    const qreal indent = qMin(QFontMetricsF(font()).horizontalAdvance(text().left(blanks)), width / 2);
    layout.setText(text().mid(blanks));
    layout.setFont(font());
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width - indent);
        line.setPosition(QPointF(indent, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int PageTitle::heightForWidth(int width) const
{
    QTextLayout layout;
    // Rounded up so that the last line keeps its full height: 60.2 gives 61. A width of 0 or less
    // is laid out as 1.
    return int(std::ceil(layOut(layout, qMax(1, width))));
}

QSize PageTitle::sizeHint() const
{
    QTextLayout layout;
    const qreal height = layOut(layout, std::numeric_limits<short>::max());
    qreal width = 0;
    // x() is the indent, so it counts towards the width.
    for (int i = 0; i < layout.lineCount(); ++i)
        width = qMax(width, layout.lineAt(i).x() + layout.lineAt(i).naturalTextWidth());
    // The spare pixel keeps rounding from wrapping the title at its own hinted width.
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(height)));
}

QSize PageTitle::minimumSizeHint() const
{
    // Any width holds the text, one piece of a word per line at worst.
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.maxWidth())), int(std::ceil(metrics.height())));
}

void PageTitle::paintEvent(QPaintEvent *)
{
    QTextLayout layout;
    const qreal textHeight = layOut(layout, width());
    // Text taller than the label starts at the top edge instead of above it.
    const qreal top = (alignment() & Qt::AlignVCenter) ? qMax<qreal>(0, (height() - textHeight) / 2) : 0;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(0, top));
}

QLabel *makePageTitle(const QString &text, QWidget *parent)
{
    return new PageTitle(text, parent);
}

} // namespace hl

#include "moc_page_title.cpp"
