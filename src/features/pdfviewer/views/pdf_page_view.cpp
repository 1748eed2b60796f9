/*
 * Shows a PDF through QPdfView and paints the search matches over it. The base class does the page
 * layout, and pageGeometry computes the same layout again so that matches can be placed; margins,
 * spacing and scale must agree with the base class, or the highlights drift off the text.
 * pageGeometry works in content coordinates, which scrollToMatch uses directly and matchRect
 * shifts by the scroll position for painting.
 */
#include "features/pdfviewer/views/pdf_page_view.h"

#include "ui/theme_colors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <iterator>

namespace hl {

// Must stay in ascending order, since both zoom steps use a binary search.
const QList<qreal> PdfPageView::zoomStops = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};

PdfPageView::PdfPageView(QWidget *parent) : QPdfView(parent)
{
    setPageMode(PageMode::MultiPage);
    // QPdfView heeds the zoom factor only in Custom mode, and pixelsPerPoint relies on that
    // factor.
    setZoomMode(ZoomMode::Custom);
    setZoomFactor(1.0);
    setDocumentMargins(QMargins(4, 4, 4, 4));
    setPageSpacing(4);
}

void PdfPageView::setSearch(PdfTextSearch *search)
{
    m_search = search;
    const auto repaint = [this] {
        viewport()->update();
    };
    connect(search, &PdfTextSearch::matchesChanged, this, repaint);
    connect(search, &PdfTextSearch::currentChanged, this, [this](int index) {
        // An index of -1 means that no match is current; then the view only repaints.
        if (m_search && index >= 0 && index < m_search->matches().size())
            scrollToMatch(m_search->matches().at(index));
        viewport()->update();
    });
}

bool PdfPageView::zoomIn()
{
    // The tolerance keeps a factor a hair below a stop from counting that stop as the next one.
    // From 1.0 this finds 1.25, and from 2.0 nothing.
    const auto larger = std::upper_bound(zoomStops.begin(), zoomStops.end(), zoomFactor() + 1e-6);
    if (larger == zoomStops.end())
        return false;
    setZoomFactor(*larger);
    return true;
}

bool PdfPageView::zoomOut()
{
    // Finds the stop at or above the present factor, so the one before it is the step down: 1.0
    // gives 0.75, and an in-between 1.1 gives 1.0.
    const auto notSmaller = std::lower_bound(zoomStops.begin(), zoomStops.end(), zoomFactor() - 1e-6);
    if (notSmaller == zoomStops.begin())
        return false;
    setZoomFactor(*std::prev(notSmaller));
    return true;
}

qreal PdfPageView::pixelsPerPoint() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A point is 1/72 inch: at 96 dpi and zoom 1.5 it takes 2 pixels.
    return (screen ? screen->logicalDotsPerInch() / 72.0 : 96.0 / 72.0) * zoomFactor();
}

// The view lays pages out this way: each page at its point size times the zoom, one under the
// other with the page spacing between them, inside the document margins, centred across.
QRect PdfPageView::pageGeometry(int page) const
{
    const QPdfDocument *pdf = document();
    if (!pdf || page < 0 || page >= pdf->pageCount())
        return {};
    const qreal scale = pixelsPerPoint();
    int widest = 0;
    int top = documentMargins().top();
    QSize size;
    // The loop runs past the wanted page because the widest page of all decides the centring.
    for (int i = 0; i < pdf->pageCount(); ++i) {
        const QSize pageSize = (pdf->pagePointSize(i) * scale).toSize();
        widest = std::max(widest, pageSize.width());
        if (i < page)
            top += pageSize.height() + pageSpacing();
        else if (i == page)
            size = pageSize;
    }
    const int totalWidth = widest + documentMargins().left() + documentMargins().right();
    // With margins of 4, a widest page of 800 and this one 600, a viewport of 1000 gives 200; one
    // of 500 gives (808 - 600) / 2 = 104.
    const int left = (std::max(totalWidth, viewport()->width()) - size.width()) / 2;
    return QRect(QPoint(left, top), size);
}

QRectF PdfPageView::matchRect(const PdfMatch &match) const
{
    const QRect page = pageGeometry(match.page);
    const qreal scale = pixelsPerPoint();
    const QPointF origin(page.left() - horizontalScrollBar()->value(),
                         page.top() - verticalScrollBar()->value());
    return QRectF(origin + match.bounds.topLeft() * scale, match.bounds.size() * scale);
}

void PdfPageView::scrollToMatch(const PdfMatch &match)
{
    const QRect page = pageGeometry(match.page);
    const int y = page.top() + int(match.bounds.top() * pixelsPerPoint());
    // Leaves the match a third of the way down the viewport, with some text above it for context.
    verticalScrollBar()->setValue(std::max(0, y - viewport()->height() / 3));
}

void PdfPageView::paintEvent(QPaintEvent *event)
{
    // The pages come first, as they would otherwise cover the highlights.
    QPdfView::paintEvent(event);
    if (!m_search || m_search->matches().isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    const QRectF visible(viewport()->rect());
    const QList<PdfMatch> &matches = m_search->matches();
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const QRectF box = matchRect(matches[i]).adjusted(-1, -1, 1, 1);
        if (!box.intersects(visible))
            continue;
        painter.setBrush(i == m_search->currentIndex() ? theme::searchHitCurrent : theme::searchHit);
        painter.drawRect(box);
    }
}

} // namespace hl

#include "moc_pdf_page_view.cpp"
