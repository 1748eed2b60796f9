/*
 * Searches a PDF's text without blocking the window: search() resets everything and starts a
 * timer, and each tick scans pages for a short slice and reports new matches. The first match
 * found becomes current at once, while later pages are still being read. Page texts are cached
 * across searches and dropped only when a document is set.
 */
#include "features/pdfviewer/views/pdf_text_search.h"

#include <QPdfDocument>
#include <QPdfSelection>

namespace hl {

namespace {

// How long one turn of the event loop may search before it lets the window draw.
constexpr qint64 sliceMs = 12;

} // namespace

PdfTextSearch::PdfTextSearch(QObject *parent) : QObject(parent)
{
    // An interval of 0 fires on each turn of the event loop, so input and painting get their
    // chance between slices.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &PdfTextSearch::searchSomePages);
}

void PdfTextSearch::setDocument(QPdfDocument *document)
{
    clear();
    m_document = document;
    m_pageTexts.clear();
}

void PdfTextSearch::clear()
{
    m_timer.stop();
    m_text.clear();
    const bool had = !m_matches.isEmpty();
    // Emptied before the index is reset, so a listener to currentChanged finds no stale matches.
    m_matches.clear();
    m_nextPage = 0;
    setCurrent(-1);
    if (had)
        Q_EMIT matchesChanged();
}

void PdfTextSearch::search(const QString &text)
{
    clear();
    if (text.isEmpty() || !m_document)
        return;
    m_text = text;
    m_timer.start();
}

QString PdfTextSearch::pageText(int page)
{
    auto found = m_pageTexts.find(page);
    if (found == m_pageTexts.end())
        found = m_pageTexts.insert(page, m_document->getAllText(page).text());
    return *found;
}

void PdfTextSearch::searchSomePages()
{
    if (!m_document) {
        m_timer.stop();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    const int pages = m_document->pageCount();
    const qsizetype before = m_matches.size();
    // The time is checked between pages only, so a long page is finished even beyond the slice.
    while (m_nextPage < pages && slice.elapsed() < sliceMs) {
        const int page = m_nextPage++;
        const QString text = pageText(page);
        // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2.
        for (qsizetype at = text.indexOf(m_text, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(m_text, at + m_text.size(), Qt::CaseInsensitive)) {
            const QPdfSelection selection =
                m_document->getSelectionAtIndex(page, int(at), int(m_text.size()));
            m_matches.append(PdfMatch{page, selection.boundingRectangle(), selection.bounds()});
        }
    }
    if (m_matches.size() != before) {
        Q_EMIT matchesChanged();
        // Only when nothing is current, so later finds do not move the user away from a chosen
        // match.
        if (m_current < 0)
            setCurrent(0);
    }
    if (m_nextPage >= pages) {
        m_timer.stop();
        // Also reached with no match; a search cut short by clear() does not emit it.
        Q_EMIT finished();
    }
}

void PdfTextSearch::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    Q_EMIT currentChanged(index);
}

void PdfTextSearch::next()
{
    if (!m_matches.isEmpty())
        setCurrent(int((m_current + 1) % m_matches.size()));
}

void PdfTextSearch::previous()
{
    // Adding the size keeps the remainder from going negative: from 0 of 5 this gives 4.
    if (!m_matches.isEmpty())
        setCurrent(int((m_current - 1 + m_matches.size()) % m_matches.size()));
}

} // namespace hl

#include "moc_pdf_text_search.cpp"
