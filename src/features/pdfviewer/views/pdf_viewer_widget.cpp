/*
 * Shows one PDF by switching a stack of four pages (loading, error, missing, viewer) to match the
 * state of the PDF's provider. The constructor builds the pages, subscribes to that state and
 * starts the download; render() then picks the page and hands a finished copy's path to
 * openLocalCopy(). Loading the file raises statusChanged, and onDocumentStatus() marks the viewer
 * ready one event-loop turn later, which unlocks zoom. The search, the page view and this widget
 * share one QPdfDocument, so loading and closing it are coordinated here.
 */
#include "features/pdfviewer/views/pdf_viewer_widget.h"

#include "base/state/provider_container.h"
#include "features/pdfviewer/view_models/pdf_viewer_view_model.h"
#include "features/pdfviewer/views/pdf_mark.h"
#include "features/pdfviewer/views/pdf_page_view.h"
#include "features/pdfviewer/views/pdf_text_search.h"
#include "ui/activity_spinner.h"
#include "ui/glyph.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

// The face of the button is just a symbol, so the tooltip carries its meaning in words.
QToolButton *iconButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(28, 28);
    return button;
}

// Stacks the widgets in the middle of a new page, between two equal stretches. The page becomes
// their parent, so callers can pass widgets made without one. A QLabel holding a picture, such as
// the error mark, takes the label branch too.
QWidget *centred(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    for (QWidget *widget : widgets) {
        widget->setParent(page);
        // Texts take the whole width, so that a long one wraps instead of being cut.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            label->setAlignment(Qt::AlignCenter);
            layout->addWidget(label);
        } else {
            layout->addWidget(widget, 0, Qt::AlignHCenter);
        }
    }
    layout->addStretch(1);
    return page;
}

} // namespace

// m_pdfId falls back to the row's storage_url when id is missing or not a string. It reads m_row,
// because the parameter has been moved from by then, so m_row must stay declared before m_pdfId.
// buildViewerPage() has to run before the calls on m_pageView further down, since it creates that
// view.
PdfViewerWidget::PdfViewerWidget(ProviderContainer &providers, QJsonObject row, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_row(std::move(row))
    , m_pdfId(m_row.value(u"id").toString(m_row.value(u"storage_url").toString()))
    , m_document(new QPdfDocument(this))
    , m_search(new PdfTextSearch(this))
{
    m_pages = new QStackedLayout(this);

    auto *loadingText = new QLabel(QStringLiteral("PDF 다운로드 중..."));
    m_loadingPage = centred(this, {new ActivitySpinner, loadingText});

    auto *errorMark = new QLabel;
    errorMark->setPixmap(glyphIcon(Glyph::Error, theme::alert).pixmap(64, 64));
    m_errorText = new QLabel;
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    auto *retry = new QPushButton(QStringLiteral("다시 시도"));
    connect(retry, &QPushButton::clicked, this, &PdfViewerWidget::downloadAgain);
    m_errorPage = centred(this, {errorMark, m_errorText, retry});

    m_missingPage = centred(this, {new QLabel(QStringLiteral("PDF 파일을 찾을 수 없습니다."))});
    m_viewerPage = buildViewerPage();

    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_errorPage);
    m_pages->addWidget(m_missingPage);
    m_pages->addWidget(m_viewerPage);

    m_search->setDocument(m_document);
    m_pageView->setDocument(m_document);
    m_pageView->setSearch(m_search);
    // Connected before render() runs: a copy that is already there is loaded inside that call, and
    // its status change would otherwise go unnoticed.
    connect(m_document, &QPdfDocument::statusChanged, this, &PdfViewerWidget::onDocumentStatus);
    connect(m_search, &PdfTextSearch::matchesChanged, this, &PdfViewerWidget::updateSearchResults);

    m_watch = m_providers.watch(pdfViewerProvider(m_pdfId), [this] { render(); });
    // Shows the state the provider has now; what the download started next leads to arrives
    // through the watch above.
    render();
    downloadAgain();
}

PdfViewerWidget::~PdfViewerWidget()
{
    // The copy may go once nobody shows it: close it before the view model removes its folder.
    m_search->setDocument(nullptr);
    // The members are destroyed after this body, m_watch among them, so this widget's subscription
    // to the PDF ends only once the file is closed.
    m_pageView->setDocument(nullptr);
    m_document->close();
}

// Creates m_pageView first, then m_searchBox inside it, and calls updateSearchResults() last,
// because that measures the view to place the box.
QWidget *PdfViewerWidget::buildViewerPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(page);
    header->setObjectName(QStringLiteral("pdfHeader"));
    header->setStyleSheet(
        theme::styleSheet(QStringLiteral("#pdfHeader { background: %1; border-bottom: 1px solid %2; }"),
                          {theme::softBackground, theme::divider}));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 6, 12, 6);
    headerRow->addWidget(new PdfMark(22, header));
    const QString fileName = m_row.value(u"file_name").toString();
    auto *name = new QLabel(fileName.isEmpty() ? QStringLiteral("Unknown PDF") : fileName, header);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // The name takes all the spare width, which pushes the buttons to the right edge.
    headerRow->addWidget(name, 1);
    QToolButton *searchButton = iconButton(QStringLiteral("🔍"), QStringLiteral("검색"), header);
    QToolButton *zoomInButton = iconButton(QStringLiteral("+"), QStringLiteral("확대"), header);
    QToolButton *zoomOutButton = iconButton(QStringLiteral("−"), QStringLiteral("축소"), header);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    zoomInButton->setObjectName(QStringLiteral("zoomInButton"));
    zoomOutButton->setObjectName(QStringLiteral("zoomOutButton"));
    headerRow->addWidget(searchButton);
    headerRow->addWidget(zoomInButton);
    headerRow->addWidget(zoomOutButton);
    connect(searchButton, &QToolButton::clicked, this, [this] { setSearchVisible(!isSearchVisible()); });
    connect(zoomInButton, &QToolButton::clicked, this, &PdfViewerWidget::zoomIn);
    connect(zoomOutButton, &QToolButton::clicked, this, &PdfViewerWidget::zoomOut);
    layout->addWidget(header);

    m_pageView = new PdfPageView(page);
    // A sheet without a selector reaches child widgets too; the search box inside this view has
    // its own sheet, which wins for the box itself.
    m_pageView->setStyleSheet(theme::styleSheet(QStringLiteral("background: %1;"), {theme::neutralFill}));
    layout->addWidget(m_pageView, 1);
    // The box is a child of the view but in no layout, so it floats over the pages and
    // placeSearchBox() has to position it.
    m_searchBox = buildSearchBox(m_pageView);
    m_searchBox->hide();
    updateSearchResults();
    return page;
}

QWidget *PdfViewerWidget::buildSearchBox(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("searchBox"));
    box->setStyleSheet(theme::styleSheet(
        QStringLiteral("#searchBox { background: %2; border: 1px solid %1; border-radius: 8px; }"),
        {theme::strongBorder, theme::pageBackground}));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 4, 4);
    m_searchField = new QLineEdit(box);
    m_searchField->setPlaceholderText(QStringLiteral("텍스트 검색..."));
    m_searchField->setMinimumWidth(180);
    m_matchCount = new QLabel(box);
    m_previousMatch = iconButton(QStringLiteral("▲"), QStringLiteral("이전"), box);
    m_nextMatch = iconButton(QStringLiteral("▼"), QStringLiteral("다음"), box);
    QToolButton *close = iconButton(QStringLiteral("✕"), QStringLiteral("닫기"), box);
    close->setObjectName(QStringLiteral("closeSearchButton"));
    row->addWidget(m_searchField, 1);
    row->addWidget(m_matchCount);
    row->addWidget(m_previousMatch);
    row->addWidget(m_nextMatch);
    row->addWidget(close);
    // Runs at each change of the text, including the clear() done when the box is closed, so
    // closing drops the matches as well. The refresh at the end brings the count in line with the
    // new search without waiting for matchesChanged.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            m_search->clear();
        else
            m_search->search(text);
        updateSearchResults();
    });
    connect(m_previousMatch, &QToolButton::clicked, m_search, &PdfTextSearch::previous);
    connect(m_nextMatch, &QToolButton::clicked, m_search, &PdfTextSearch::next);
    connect(close, &QToolButton::clicked, this, [this] { setSearchVisible(false); });
    return box;
}

// The order of the tests decides: loading wins over an error text, so a retry can show the spinner
// even if the old error is still in the state. With no loading, no error and no path, the file
// counts as missing.
void PdfViewerWidget::render()
{
    const PdfViewerState state = m_providers.read(pdfViewerProvider(m_pdfId));
    if (state.loading) {
        m_pages->setCurrentWidget(m_loadingPage);
    } else if (state.errorText) {
        m_errorText->setText(QStringLiteral("PDF 로드 오류: ") + *state.errorText);
        m_pages->setCurrentWidget(m_errorPage);
    } else if (!state.localPath) {
        m_pages->setCurrentWidget(m_missingPage);
    } else {
        // The page is switched before the file is opened, because openLocalCopy() moves on to the
        // error page when loading fails; the other way round, the viewer page would cover that
        // error.
        m_pages->setCurrentWidget(m_viewerPage);
        openLocalCopy(*state.localPath);
    }
}

// Serves both the first fetch and the retry button. Nothing is returned here: the progress and the
// outcome show up as provider state, which render() reads.
void PdfViewerWidget::downloadAgain()
{
    PdfViewerViewModel *viewModel = m_providers.notifier(pdfViewerProvider(m_pdfId));
    spawn(this, viewModel->downloadAndCachePdf(m_row), QStringLiteral("PDF download failed: "));
}

// Called at each render that has a path, so a file already open is left alone, keeping its zoom
// and matches. After a failed load the status is not Ready, so the same path is tried again at the
// next render.
void PdfViewerWidget::openLocalCopy(const QString &path)
{
    if (path == m_openedPath && m_document->status() == QPdfDocument::Status::Ready)
        return;
    m_openedPath = path;
    // Reset before load(), which can report Ready before it returns; with the old true value
    // onDocumentStatus() would ignore the new file.
    m_ready = false;
    // The document object stays the same and only its content changes, so the search has to be
    // told to drop the texts it read from the earlier file.
    m_search->setDocument(m_document);
    if (m_document->load(path) != QPdfDocument::Error::None) {
        m_errorText->setText(QStringLiteral("PDF 로드 오류: ") + path);
        m_pages->setCurrentWidget(m_errorPage);
    }
}

// Acts once for each opened file: m_ready turns true here and goes back to false in
// openLocalCopy().
void PdfViewerWidget::onDocumentStatus()
{
    if (m_document->status() != QPdfDocument::Status::Ready || m_ready)
        return;
    // Ready once the first page has been laid out and drawn.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the turn in between may have brought another Ready signal or a new
        // load. With this widget as its context, the timer does not fire after the widget is gone.
        if (m_ready || m_document->status() != QPdfDocument::Status::Ready)
            return;
        m_ready = true;
        m_pageView->zoomIn();
        // A text typed before the file was ready, or kept from the file before it, is searched
        // again in the new one.
        if (!m_searchField->text().isEmpty())
            m_search->search(m_searchField->text());
        Q_EMIT ready();
    });
}

void PdfViewerWidget::zoomIn()
{
    if (m_ready)
        m_pageView->zoomIn();
}

void PdfViewerWidget::zoomOut()
{
    if (m_ready)
        m_pageView->zoomOut();
}

// The box is placed after it is shown and then raised above its siblings in the view. Hiding it
// empties the field, whose textChanged handler clears the search.
void PdfViewerWidget::setSearchVisible(bool visible)
{
    if (visible) {
        m_searchBox->show();
        placeSearchBox();
        m_searchBox->raise();
        m_searchField->setFocus();
    } else {
        m_searchBox->hide();
        m_searchField->clear();
    }
}

// Uses isHidden(), not isVisible(): the latter is also false while another page of the stack
// covers the viewer, and the toggle button needs to know only whether the box itself was hidden.
bool PdfViewerWidget::isSearchVisible() const
{
    return !m_searchBox->isHidden();
}

// Runs each time the matches change, so the count climbs while pages are still being read. With
// none found, the count and both arrows disappear. That alters the width of the box, hence the new
// placement.
void PdfViewerWidget::updateSearchResults()
{
    const qsizetype found = m_search->matches().size();
    m_matchCount->setText(QStringLiteral("총 %1개 발견").arg(found));
    m_matchCount->setVisible(found > 0);
    m_previousMatch->setVisible(found > 0);
    m_nextMatch->setVisible(found > 0);
    placeSearchBox();
}

void PdfViewerWidget::placeSearchBox()
{
    m_searchBox->adjustSize();
    const int right = m_pageView->viewport()->width();
    // Keeps 12 px to the right edge, but never starts left of 8. A 300 px box in a 600 px viewport
    // goes to x = 288; in a 250 px one the sum gives -62, so it goes to 8.
    m_searchBox->move(std::max(8, right - m_searchBox->width() - 12), 12);
}

// No layout moves the search box, so each resize has to put it back at the right edge.
void PdfViewerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSearchBox();
}

} // namespace hl

#include "moc_pdf_viewer_widget.cpp"
