#pragma once

#include "base/state/subscription.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPdfDocument;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace hl {

class PdfPageView;
class PdfTextSearch;
class ProviderContainer;

// One stored PDF in the main area: fetched into a temporary copy, shown page under page with text
// search ("총 N개 발견", previous and next match) and zoom; a failed fetch offers "다시 시도". Made
// with the PDF's `pdf_documents` row; the copy goes when no viewer of that PDF is left.
class PdfViewerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PdfViewerWidget(ProviderContainer &providers, QJsonObject row, QWidget *parent = nullptr);
    ~PdfViewerWidget() override;

    PdfPageView *pageView() const { return m_pageView; }
    PdfTextSearch *textSearch() const { return m_search; }
    QPdfDocument *pdfDocument() const { return m_document; }
    // Whether the document is loaded and its first page shown; zoom waits for it.
    bool isReady() const { return m_ready; }

    void setSearchVisible(bool visible);
    bool isSearchVisible() const;
    void zoomIn();
    void zoomOut();

Q_SIGNALS:
    void ready();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void downloadAgain();
    void openLocalCopy(const QString &path);
    void onDocumentStatus();
    void updateSearchResults();
    void placeSearchBox();
    QWidget *buildViewerPage();
    QWidget *buildSearchBox(QWidget *parent);

    ProviderContainer &m_providers;
    QJsonObject m_row;
    QString m_pdfId;
    QString m_openedPath;
    bool m_ready = false;

    QStackedLayout *m_pages;
    QWidget *m_loadingPage;
    QWidget *m_errorPage;
    QLabel *m_errorText;
    QWidget *m_missingPage;
    QWidget *m_viewerPage;
    QPdfDocument *m_document;
    PdfTextSearch *m_search;
    PdfPageView *m_pageView;
    QWidget *m_searchBox;
    QLineEdit *m_searchField;
    QLabel *m_matchCount;
    QToolButton *m_previousMatch;
    QToolButton *m_nextMatch;
    Subscription m_watch;
};

} // namespace hl
