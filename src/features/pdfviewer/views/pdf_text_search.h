#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTimer>

class QPdfDocument;

namespace hl {

// One place a searched text was found: its page and where on it, in page points.
struct PdfMatch
{
    int page = 0;
    QRectF bounds;
    QList<QPolygonF> outline;
};

// Finds every place of a text in a PDF, ignoring case, a few pages at a time so the window stays
// responsive; the matches grow as pages are read and finished() tells that all were. One match at a
// time is the current one, moved with next() and previous().
class PdfTextSearch : public QObject
{
    Q_OBJECT
public:
    explicit PdfTextSearch(QObject *parent = nullptr);

    // Forgets the texts read from an earlier document.
    void setDocument(QPdfDocument *document);
    // Ends the search still running and starts one for `text`; an empty text clears the matches.
    void search(const QString &text);
    void clear();

    const QList<PdfMatch> &matches() const { return m_matches; }
    // -1 while there is none.
    int currentIndex() const { return m_current; }
    void next();
    void previous();

Q_SIGNALS:
    void matchesChanged();
    void finished();
    void currentChanged(int index);

private:
    void searchSomePages();
    QString pageText(int page);
    void setCurrent(int index);

    QPointer<QPdfDocument> m_document;
    QHash<int, QString> m_pageTexts;
    QString m_text;
    QList<PdfMatch> m_matches;
    int m_nextPage = 0;
    int m_current = -1;
    QTimer m_timer;
};

} // namespace hl
