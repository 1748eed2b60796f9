#pragma once

#include "features/pdfviewer/views/pdf_text_search.h"

#include <QList>
#include <QPdfView>
#include <QPointer>
#include <QRect>

namespace hl {

// The pages of a PDF one under the other, at fixed zoom stops up to 2.0, with the matches of a text
// search highlighted (the current one stronger) and a way to scroll to a match.
class PdfPageView : public QPdfView
{
    Q_OBJECT
public:
    static const QList<qreal> zoomStops;

    explicit PdfPageView(QWidget *parent = nullptr);

    void setSearch(PdfTextSearch *search);

    // Moves to the next larger or smaller zoom stop; false when there is none.
    bool zoomIn();
    bool zoomOut();

    // Where a page lies in the scrolled content, in pixels, and where a match lies in the viewport.
    QRect pageGeometry(int page) const;
    QRectF matchRect(const PdfMatch &match) const;
    void scrollToMatch(const PdfMatch &match);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal pixelsPerPoint() const;

    QPointer<PdfTextSearch> m_search;
};

} // namespace hl
