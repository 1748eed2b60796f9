/*
 * Runs a web search, lists the hits as cards and shows a fetched page in a pane that slides in at
 * the right. The members hold the state (hits, ticked hits, failed addresses, shown page, counts
 * of running work); handlers change them first and then call the render and build methods, which
 * redraw from them. Searches and page fetches are coroutines: they update the view before
 * suspending, and on resuming they check that the dialog still exists before touching a member.
 */
#include "features/ai/views/web_search_dialog.h"

#include "features/ai/view_models/web_search_view_model.h"
#include "features/ai/views/web_page_preview.h"
#include "features/ai/views/web_search_result_card.h"
#include "ui/activity_spinner.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "websearch/web_search_exception.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// The values double as indexes into m_resultArea, so the constructor must insert the pages in this
// order.
enum ResultPage { Searching, Hint, Results };

QLabel *centred(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Falls back from the parent's window to the primary screen's available area, then to 1280 by 800
// when there is no screen.
QSize windowSize(const QWidget *parent)
{
    if (parent && parent->window())
        return parent->window()->size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize(1280, 800);
}

} // namespace

WebSearchDialog::WebSearchDialog(ProviderContainer &providers, QWidget *parent)
    : QDialog(parent)
    , m_query(new QLineEdit(this))
    , m_searchButton(new QPushButton(QStringLiteral("검색"), this))
    , m_searchRing(new ActivitySpinner(m_searchButton))
    , m_selectButton(new QPushButton(this))
    , m_resultArea(new QStackedWidget(this))
    , m_cards(new QWidget(this))
    , m_cardLayout(new QVBoxLayout(m_cards))
    , m_preview(new WebPagePreview(this))
    , m_previewWidth(new QPropertyAnimation(m_preview, "maximumWidth", this))
    , m_search(std::make_shared<WebSearchViewModel>(providers))
{
    setModal(true);
    setWindowTitle(QStringLiteral("웹에서 가져오기"));
    const QSize window = windowSize(parent);
    // Multiplying before the integer division matters, as 7 / 10 alone would be 0. A window of
    // 1280 by 800 gives a dialog of 896 by 640.
    resize(window.width() * 7 / 10, window.height() * 8 / 10);

    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("🌐"), this));
    auto *title = new QLabel(QStringLiteral("웹에서 가져오기"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);

    m_query->setObjectName(QStringLiteral("searchBox"));
    m_query->setPlaceholderText(QStringLiteral("검색어를 입력하세요..."));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise; Enter in the search box
    // could then click one as well, on top of the search that returnPressed starts.
    m_searchButton->setAutoDefault(false);
    m_searchButton->setMinimumWidth(80);
    m_searchRing->hide();
    connect(m_query, &QLineEdit::returnPressed, this,
            [this] { spawn(this, _performSearch(), QStringLiteral("Web search failed: ")); });
    connect(m_searchButton, &QPushButton::clicked, this,
            [this] { spawn(this, _performSearch(), QStringLiteral("Web search failed: ")); });
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_query, 1);
    searchRow->addWidget(m_searchButton);

    m_selectButton->setObjectName(QStringLiteral("selectButton"));
    m_selectButton->setAutoDefault(false);
    m_selectButton->hide();
    connect(m_selectButton, &QPushButton::clicked, this, &WebSearchDialog::_handleSelection);
    auto *listHeader = new QHBoxLayout;
    listHeader->addWidget(new QLabel(QStringLiteral("검색 결과"), this), 1);
    listHeader->addWidget(m_selectButton);

    auto *searching = new QWidget(this);
    auto *searchingLayout = new QVBoxLayout(searching);
    searchingLayout->addWidget(new ActivitySpinner(searching), 0, Qt::AlignCenter);
    auto *hint = new QWidget(this);
    hint->setObjectName(QStringLiteral("searchHint"));
    auto *hintLayout = new QVBoxLayout(hint);
    hintLayout->addStretch();
    hintLayout->addWidget(centred(QStringLiteral("🔍"), hint));
    hintLayout->addWidget(centred(QStringLiteral("검색어를 입력하여 웹에서 정보를 찾아보세요"), hint));
    hintLayout->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_cards);
    m_resultArea->insertWidget(Searching, searching);
    m_resultArea->insertWidget(Hint, hint);
    m_resultArea->insertWidget(Results, scroll);
    m_resultArea->setCurrentIndex(Hint);

    auto *left = new QVBoxLayout;
    left->addLayout(listHeader);
    left->addWidget(m_resultArea, 1);
    // Zero width keeps the pane closed until _buildContentViewer animates it open.
    m_preview->setMaximumWidth(0);
    m_previewWidth->setDuration(300);
    // The pane takes exactly the animated width, not just at most that.
    connect(m_previewWidth, &QPropertyAnimation::valueChanged, m_preview,
            [this](const QVariant &width) { m_preview->setMinimumWidth(width.toInt()); });
    connect(m_preview, &WebPagePreview::closeRequested, this, [this] {
        // With no page set the target width becomes 0. The pane gets no new content, so the old
        // page stays in view as it slides shut.
        m_shownPage.reset();
        _buildContentViewer();
    });
    connect(m_preview, &WebPagePreview::showMarkdownChanged, this, [this](bool showMarkdown) {
        // The choice is kept apart from the page, so the next page opens in the same mode.
        m_showMarkdown = showMarkdown;
        _buildContentViewer();
    });
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(m_preview);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(searchRow);
    layout->addLayout(body, 1);
}

WebSearchDialog::~WebSearchDialog() = default;

QCoro::Task<void> WebSearchDialog::_performSearch()
{
    const QString query = m_query->text().trimmed();
    if (query.isEmpty())
        co_return;
    // A count rather than a flag, since Enter in the search box can start a second search while
    // the button is disabled. With two running it goes 2, 1, 0, and the spinner leaves at 0.
    ++m_runningSearches;
    // Ticks, failure marks and the preview belong to the previous hits, so they go with them,
    // before the calls below redraw from these members.
    m_results.clear();
    m_shownPage.reset();
    m_failedUrls.clear();
    m_selected.clear();
    renderSearching();
    _buildSearchResults();
    _buildContentViewer();

    // Both locals live in the coroutine's frame: self tells after the wait whether the dialog was
    // destroyed, and the shared pointer keeps the view model alive for the call even then.
    const QPointer<WebSearchDialog> self(this);
    const std::shared_ptr<WebSearchViewModel> search = m_search;
    std::optional<QList<WebSearchResult>> found;
    QString failure;
    try {
        found = co_await search->performWebSearch(query);
    } catch (...) {
        // Turned into text inside the handler, as current_exception no longer returns the
        // exception once the handler is left.
        failure = WebSearchException::describe(std::current_exception());
    }
    // Must precede the first member access after the wait, since closing the dialog may have
    // destroyed it meanwhile.
    if (!self)
        co_return;
    // Lowered on success and failure alike, and before the two calls below read it; otherwise the
    // spinner would stay.
    --m_runningSearches;
    if (found)
        m_results = *found;
    renderSearching();
    _buildSearchResults();
    if (!found)
        showNotice(this, Notice::failure(u"검색 실패: " + failure));
}

void WebSearchDialog::_toggleResultSelection(const WebSearchResult &result, bool selected)
{
    const auto same = [&result](const WebSearchResult &other) {
        return other.url == result.url;
    };
    // Removing first keeps one entry per address, so ticking the same hit twice still counts as 1.
    // The cards are not rebuilt for a tick, so the one that sent the signal stays in place.
    m_selected.removeIf(same);
    if (selected)
        m_selected.append(result);
    renderSelectionButton();
}

// The address is taken by value because the rebuild below discards the card whose handler passed
// it, while the coroutine still needs it after the wait.
QCoro::Task<void> WebSearchDialog::_fetchWebContent(QString url)
{
    // A failed address isn't fetched again until a new search clears the set.
    if (m_failedUrls.contains(url))
        co_return;
    // While this is above 0 the cards are built in their loading state, whichever page is being
    // fetched.
    ++m_loadingPages;
    _buildSearchResults();

    const QPointer<WebSearchDialog> self(this);
    const std::shared_ptr<WebSearchViewModel> search = m_search;
    std::optional<WebPageContent> page;
    try {
        page = co_await search->extractWebPageContent(url);
    } catch (...) {
        // The address is marked as failed below, which the results list shows.
    }
    if (!self)
        co_return;
    --m_loadingPages;
    // A failure leaves m_shownPage alone, so a page already in the pane stays there.
    if (page)
        m_shownPage = *page;
    else
        m_failedUrls.insert(url);
    _buildSearchResults();
    _buildContentViewer();
}

void WebSearchDialog::_openWebUrl(const QString &url)
{
    if (url.isEmpty()) {
        showNotice(this, Notice::failure(QStringLiteral("유효하지 않은 URL입니다")));
        return;
    }
    const QUrl address(url);
    // Only web addresses leave the app: a hit could name a local file or a program's scheme.
    const bool web = address.isValid() && (address.scheme() == u"http" || address.scheme() == u"https");
    if (!web || !QDesktopServices::openUrl(address))
        showNotice(this, Notice::failure(u"URL을 열 수 없습니다: " + url));
}

void WebSearchDialog::_handleSelection()
{
    // With nothing ticked the dialog stays open, so acceptance from here means at least one hit.
    if (!m_selected.isEmpty())
        accept();
}

void WebSearchDialog::renderSearching()
{
    const bool searching = m_runningSearches > 0;
    m_searchButton->setEnabled(!searching);
    m_searchButton->setText(searching ? QString() : QStringLiteral("검색"));
    // The ring is a child of the button outside any layout, so it is centred by hand: a button 80
    // wide and a ring 20 wide would give x 30.
    m_searchRing->move((m_searchButton->width() - m_searchRing->width()) / 2,
                       (m_searchButton->height() - m_searchRing->height()) / 2);
    m_searchRing->setVisible(searching);
}

void WebSearchDialog::renderSelectionButton()
{
    m_selectButton->setText(u"선택 (" + QString::number(m_selected.size()) + u')');
    m_selectButton->setVisible(!m_selected.isEmpty());
}

void WebSearchDialog::_buildSearchResults()
{
    renderSelectionButton();
    while (QLayoutItem *item = m_cardLayout->takeAt(0)) {
        // A card may be the sender of the signal being handled: it goes later, but out of the list now.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt gave up the layout's ownership of the item, and deleting an item leaves its
        // widget alone. The closing stretch added below also passes through here, without a
        // widget.
        delete item;
    }
    // Checked before the empty case: a new search has cleared the hits, and the hint would
    // otherwise replace the spinner.
    if (m_runningSearches > 0) {
        m_resultArea->setCurrentIndex(Searching);
        return;
    }
    if (m_results.isEmpty()) {
        m_resultArea->setCurrentIndex(Hint);
        return;
    }
    for (const WebSearchResult &result : std::as_const(m_results)) {
        // Ticks are matched by address, so they survive the rebuilds that page loading causes.
        const bool selected =
            std::any_of(m_selected.cbegin(), m_selected.cend(),
                        [&result](const WebSearchResult &other) { return other.url == result.url; });
        auto *card = new WebSearchResultCard(result, selected, m_failedUrls.contains(result.url),
                                             m_loadingPages > 0, m_cards);
        // The lambdas copy the hit or its address, so they stay valid when m_results is replaced.
        connect(card, &WebSearchResultCard::selectionToggled, this,
                [this, result](bool ticked) { _toggleResultSelection(result, ticked); });
        connect(card, &WebSearchResultCard::tapped, this, [this, url = result.url] {
            spawn(this, _fetchWebContent(url), QStringLiteral("Page preview failed: "));
        });
        connect(card, &WebSearchResultCard::openRequested, this,
                [this, url = result.url] { _openWebUrl(url); });
        m_cardLayout->addWidget(card);
    }
    m_cardLayout->addStretch();
    m_resultArea->setCurrentIndex(Results);
}

void WebSearchDialog::_buildContentViewer()
{
    if (m_shownPage)
        m_preview->showPage(*m_shownPage, m_showMarkdown);
    // Four tenths of the parent's window: 1280 gives 512, within a dialog first sized at 896.
    const int target = m_shownPage ? windowSize(parentWidget()).width() * 4 / 10 : 0;
    // A slide already heading for this width is left to finish; restarting it, for example when
    // the mode is switched during opening, would begin another 300 milliseconds.
    if (m_previewWidth->endValue().toInt() == target &&
        m_previewWidth->state() == QAbstractAnimation::Running)
        return;
    if (m_preview->maximumWidth() == target)
        return;
    m_previewWidth->stop();
    // Starting at the current width lets a close during opening turn back from there: at 200 of
    // 512 it runs from 200 to 0 without a jump.
    m_previewWidth->setStartValue(m_preview->maximumWidth());
    m_previewWidth->setEndValue(target);
    m_previewWidth->start();
}

} // namespace hl

#include "moc_web_search_dialog.cpp"
