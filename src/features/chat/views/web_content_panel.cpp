/*
 * Shows the web results the user has added, lets them be ticked, opened and deleted, and runs the
 * search that adds more. The panel holds its own list and ticks, while the extracted contents live
 * in the store behind webContentProvider; followStore watches that store for being emptied. A
 * search passes from openWebSearch to _addChosenResults, which lists the results first and then
 * awaits their extraction. After a change to the list or the ticks, renderList rebuilds the
 * entries and render then sets what is visible.
 */
#include "features/chat/views/web_content_panel.h"

#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/view_models/web_content_import.h"
#include "features/ai/view_models/web_content_notifier.h"
#include "features/ai/views/web_search_dialog.h"
#include "features/chat/views/external_link.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/remove_later.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// Results have no id here, so title, address and snippet together stand for one. Entries equal in
// all three are ticked and deleted together.
bool sameEntry(const WebSearchResult &a, const WebSearchResult &b)
{
    return a.title == b.title && a.url == b.url && a.snippet == b.snippet;
}

QLabel *icon(const QString &glyph, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(glyph, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace

// Members are initialised in the order of their declaration, so m_expanded must be declared before
// the widgets that take it as parent, m_section before m_deleteButton, and m_listHost before
// m_list.
WebContentPanel::WebContentPanel(ProviderContainer &providers, bool isCollapsed,
                                 std::function<void()> onToggle, QWidget *parent)
    : QWidget(parent)
    , m_isCollapsed(isCollapsed)
    , m_onToggle(std::move(onToggle))
    , m_providers(providers)
    , m_expandButton(new QToolButton(this))
    , m_expanded(new QWidget(this))
    , m_headerControls(new QWidget(m_expanded))
    , m_section(new QWidget(m_expanded))
    , m_deleteButton(new QPushButton(m_section))
    , m_listHost(new QWidget)
    , m_list(new QVBoxLayout(m_listHost))
    , m_emptyHint(new QWidget(m_expanded))
{
    setObjectName(QStringLiteral("webContentPanel"));
    // A plain QWidget subclass does not paint the background and border of its style sheet without
    // this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#webContentPanel { background: %1; border-left: 1px solid %2; }"),
                          {theme::panelBackground, theme::divider}));
    // The panel does not flip its own state: it asks through the callback, and the change comes
    // back as a call to setCollapsed.
    const auto toggle = [this] {
        if (m_onToggle)
            m_onToggle();
    };

    m_expandButton->setObjectName(QStringLiteral("webPanelExpandButton"));
    m_expandButton->setText(QStringLiteral("🌐"));
    m_expandButton->setAutoRaise(true);
    m_expandButton->setToolTip(QStringLiteral("웹 콘텐츠 패널 펼치기"));
    connect(m_expandButton, &QToolButton::clicked, this, toggle);

    // Header: collapse chevron, title, search button.
    auto *collapse = new QToolButton(m_headerControls);
    collapse->setObjectName(QStringLiteral("webPanelCollapseButton"));
    collapse->setText(QStringLiteral("›"));
    collapse->setAutoRaise(true);
    collapse->setToolTip(QStringLiteral("패널 접기"));
    connect(collapse, &QToolButton::clicked, this, toggle);
    auto *title = new QLabel(QStringLiteral("웹 콘텐츠 목록"), m_headerControls);
    QFont titleFont = title->font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setMinimumWidth(40);
    auto *search = new QPushButton(QStringLiteral("🔍 웹 소스검색"), m_headerControls);
    search->setObjectName(QStringLiteral("webSourceSearchButton"));
    connect(search, &QPushButton::clicked, this, [this] {
        spawn(this, openWebSearch(), QStringLiteral("Error adding web results: "),
              QStringLiteral("웹 검색 결과를 추가하지 못했습니다. 다시 시도해 주세요."));
    });
    auto *headerRow = new QHBoxLayout(m_headerControls);
    headerRow->setContentsMargins(8, 8, 8, 8);
    headerRow->addWidget(collapse);
    headerRow->addWidget(title, 1);
    headerRow->addWidget(search);

    // The added results.
    auto *sectionTitle = new QLabel(QStringLiteral("추가된 웹 콘텐츠"), m_section);
    QFont sectionFont = sectionTitle->font();
    sectionFont.setPixelSize(13);
    sectionFont.setBold(true);
    sectionTitle->setFont(sectionFont);
    m_deleteButton->setObjectName(QStringLiteral("webResultsDeleteButton"));
    m_deleteButton->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::danger}));
    connect(m_deleteButton, &QPushButton::clicked, this, &WebContentPanel::_deleteSelectedWebResults);
    auto *sectionRow = new QHBoxLayout;
    sectionRow->addWidget(sectionTitle, 1);
    sectionRow->addWidget(m_deleteButton);
    auto *scroll = new QScrollArea(m_section);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the view, so with the horizontal bar off its rows are fitted to
    // the panel.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listHost->setObjectName(QStringLiteral("webResultList"));
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    // The scroll area takes ownership of m_listHost, which was made without a parent.
    scroll->setWidget(m_listHost);
    auto *sectionColumn = new QVBoxLayout(m_section);
    sectionColumn->setContentsMargins(12, 4, 12, 12);
    sectionColumn->addLayout(sectionRow);
    sectionColumn->addWidget(scroll, 1);

    // Nothing added yet.
    m_emptyHint->setObjectName(QStringLiteral("webContentEmptyHint"));
    auto *emptyColumn = new QVBoxLayout(m_emptyHint);
    auto *emptyIcon = icon(QStringLiteral("🌐"), 40, m_emptyHint);
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto *emptyTitle = new QLabel(QStringLiteral("웹 콘텐츠가 없습니다"), m_emptyHint);
    emptyTitle->setAlignment(Qt::AlignCenter);
    auto *emptyText = new QLabel(
        QStringLiteral("위의 \"웹 소스검색\" 버튼을 클릭하여\n웹 콘텐츠를 추가하세요"), m_emptyHint);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(emptyTitle);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);

    auto *expandedColumn = new QVBoxLayout(m_expanded);
    expandedColumn->setContentsMargins(0, 0, 0, 0);
    expandedColumn->setSpacing(0);
    // The controls sit in a frame of their own whose height of at least 48 remains while they are
    // hidden, so the header's place is kept during the delay.
    auto *headerFrame = new QWidget(m_expanded);
    headerFrame->setMinimumHeight(48);
    auto *headerFrameLayout = new QVBoxLayout(headerFrame);
    headerFrameLayout->setContentsMargins(0, 0, 0, 0);
    headerFrameLayout->addWidget(m_headerControls);
    expandedColumn->addWidget(headerFrame);
    expandedColumn->addWidget(m_section, 1);
    expandedColumn->addWidget(m_emptyHint, 1);
    expandedColumn->addStretch(0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_expandButton, 0, Qt::AlignTop | Qt::AlignHCenter);
    column->addWidget(m_expanded, 1);

    m_showContent.setSingleShot(true);
    m_showContent.setInterval(contentDelayMs);
    // The only place that turns m_contentVisible on. Until the delay has passed, an expanded panel
    // shows neither its header controls nor its content.
    connect(&m_showContent, &QTimer::timeout, this, [this] {
        if (!m_isCollapsed) {
            m_contentVisible = true;
            render();
        }
    });
    if (!m_isCollapsed)
        m_showContent.start();

    // The count is taken before watching starts, so the first notice is compared with what the
    // store held at this point.
    m_lastStoreCount = m_providers.read(webContentProvider).size();
    m_store = m_providers.watch(webContentProvider, [this] {
        followStore();
        render();
    });
    renderList();
    render();
}

// Folding hides the content at once and cancels a pending delay; opening starts the delay anew. An
// unchanged state returns early, since the host passes it on at each refresh and would otherwise
// keep restarting the timer.
void WebContentPanel::setCollapsed(bool isCollapsed)
{
    if (isCollapsed == m_isCollapsed)
        return;
    m_isCollapsed = isCollapsed;
    if (m_isCollapsed) {
        m_showContent.stop();
        m_contentVisible = false;
    } else {
        m_showContent.start();
    }
    render();
}

// Only a drop to zero matters to the list: going from 3 entries to 2 is merely remembered, going
// from 2 to 0 clears the entries and ticks. The store's watcher calls render afterwards.
void WebContentPanel::followStore()
{
    const qsizetype count = m_providers.read(webContentProvider).size();
    if (count == m_lastStoreCount)
        return;
    m_lastStoreCount = count;
    // While results are being extracted they are already listed but may not be in the store yet,
    // so an empty store must not wipe them.
    if (count == 0 && !m_webResults.isEmpty() && !m_isExtracting) {
        printLine(QStringLiteral("🧹 UI 목록 초기화 (Provider 비어짐)"));
        m_webResults.clear();
        m_selectedWebResults.clear();
        renderList();
    }
}

// Both pointers are guarded because the panel or the dialog may be deleted while the coroutine
// waits for the dialog to close.
QCoro::Task<void> WebContentPanel::openWebSearch()
{
    const QPointer<WebContentPanel> self(this);
    const QPointer<WebSearchDialog> dialog = new WebSearchDialog(m_providers, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int outcome = co_await awaitDialog(dialog);
    std::optional<QList<WebSearchResult>> results;
    // The choice is read only from an accepted dialog that still exists; otherwise `results` stays
    // empty and nothing is added.
    if (outcome == QDialog::Accepted && dialog)
        results = dialog->selectedResults();
    // Must come before the call below, which uses the members of the panel.
    if (!self)
        co_return;
    co_await _addChosenResults(results);
}

// Takes the results by value, so they live in the coroutine and last through the extraction. No
// choice or an empty one returns at once, without emitting extractionFinished.
QCoro::Task<void> WebContentPanel::_addChosenResults(std::optional<QList<WebSearchResult>> results)
{
    const QPointer<WebContentPanel> self(this);
    if (!results || results->isEmpty())
        co_return;
    listWebResults(m_webResults, *results);
    // Set before the await, so that followStore spares the new entries from the first store change
    // on.
    m_isExtracting = true;
    renderList();
    render();
    const QStringList failed = co_await extractAndAddWebContents(m_providers, *results);
    // The panel may have been deleted during the extraction; from here on members are used again.
    if (!self)
        co_return;
    m_isExtracting = false;
    render();
    if (!failed.isEmpty())
        showNotice(this, Notice::failure(extractionFailureText(failed)));
    // Emitted after a partly or wholly failed extraction too, once the notice has been shown.
    Q_EMIT extractionFinished();
}

void WebContentPanel::_deleteSelectedWebResults()
{
    // The addresses are gathered first because the ticks are cleared before the store is changed.
    // A result without an address has nothing to look up in the store and only leaves the list.
    QStringList urls;
    for (const WebSearchResult &result : std::as_const(m_selectedWebResults)) {
        if (!result.url.isEmpty())
            urls << result.url;
    }
    // isSelected reads m_selectedWebResults, so this must run before the ticks are cleared.
    m_webResults.removeIf([this](const WebSearchResult &result) { return isSelected(result); });
    m_selectedWebResults.clear();
    renderList();
    render();
    // The store comes last: its watcher can call followStore and render, which then find the
    // panel's own lists already up to date.
    for (const QString &url : std::as_const(urls))
        m_providers.notifier(webContentProvider)->removeWebContentByUrl(url);
}

bool WebContentPanel::isSelected(const WebSearchResult &result) const
{
    return std::any_of(m_selectedWebResults.cbegin(), m_selectedWebResults.cend(),
                       [&](const WebSearchResult &ticked) { return sameEntry(ticked, result); });
}

// The list is rebuilt because an entry's colours are chosen when it is built, and render then
// updates the delete button's count.
void WebContentPanel::setSelected(const WebSearchResult &result, bool selected)
{
    // Asking for the state an entry already has changes nothing, so the same entry is not stored
    // twice among the ticks.
    if (selected == isSelected(result))
        return;
    if (selected)
        m_selectedWebResults.append(result);
    else
        m_selectedWebResults.removeIf(
            [&](const WebSearchResult &ticked) { return sameEntry(ticked, result); });
    renderList();
    render();
}

void WebContentPanel::_openWebUrl(const QString &url)
{
    // Tested apart from invalid addresses: an empty QUrl is invalid as well, but its errorString
    // is empty, so that message would say nothing.
    if (url.isEmpty()) {
        showNotice(this, Notice::failure(QStringLiteral("유효하지 않은 URL입니다")));
        return;
    }
    const QUrl address(url);
    if (!address.isValid()) {
        showNotice(this, Notice::failure(QStringLiteral("URL 열기 오류: ") + address.errorString()));
        return;
    }
    if (!openExternalLink(address))
        showNotice(this, Notice::failure(QStringLiteral("URL을 열 수 없습니다: ") + url));
}

// Makes one row from the present state of the ticks. The row does not change itself afterwards; a
// new tick leads to a new row.
QWidget *WebContentPanel::_buildWebResultItem(const WebSearchResult &result)
{
    const bool ticked = isSelected(result);
    auto *item = new QFrame(m_listHost);
    item->setObjectName(QStringLiteral("webResultItem"));
    item->setProperty("url", result.url);
    // Both styles have a border of 1 pixel, transparent when unticked, so ticking does not shift
    // the row's contents.
    item->setStyleSheet(
        ticked ? theme::styleSheet(QStringLiteral("#webResultItem { background: %1; border: 1px solid %2;"
                                                  " border-radius: 6px; }"),
                                   {theme::chosenBackground, theme::accent})
               : theme::styleSheet(
                     QStringLiteral("#webResultItem { background: %1; border: 1px solid transparent;"
                                    " border-radius: 6px; }"),
                     {theme::pageBackground}));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    auto *check = new QCheckBox(item);
    // Set before the signal is connected, or building a ticked row would itself report a change.
    check->setChecked(ticked);
    connect(check, &QCheckBox::toggled, this, [this, result](bool on) {
        // The list is rebuilt on a change: let the box finish its own signal first.
        QMetaObject::invokeMethod(
            this, [this, result, on] { setSelected(result, on); }, Qt::QueuedConnection);
    });
    row->addWidget(check);
    row->addWidget(icon(QStringLiteral("🌐"), 14, item));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(item);
    title->setObjectName(QStringLiteral("webResultTitle"));
    const QString titleText = result.title.isEmpty() ? QStringLiteral("No Title") : result.title;
    // The label gets the title cut to 200 pixels, and the tooltip keeps the whole of it.
    title->setText(title->fontMetrics().elidedText(titleText, Qt::ElideRight, 200));
    title->setToolTip(titleText);
    auto *url = new QLabel(item);
    QFont small = url->font();
    small.setPixelSize(11);
    url->setFont(small);
    url->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
    const QString urlText = result.url.isEmpty() ? QStringLiteral("No URL") : result.url;
    url->setText(url->fontMetrics().elidedText(urlText, Qt::ElideRight, 200));
    // The texts take what the row leaves, so the open button always stays in view.
    for (QLabel *text : {title, url})
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    texts->addWidget(url);
    row->addLayout(texts, 1);
    auto *open = new QToolButton(item);
    open->setObjectName(QStringLiteral("webResultOpenButton"));
    open->setText(QStringLiteral("↗"));
    open->setAutoRaise(true);
    open->setToolTip(QStringLiteral("웹브라우저에서 열기"));
    connect(open, &QToolButton::clicked, this, [this, address = result.url] { _openWebUrl(address); });
    row->addWidget(open);
    return item;
}

// Empties the layout and builds a row for each result. It leaves visibility alone, so callers
// follow it with render.
void WebContentPanel::renderList()
{
    // An entry may be running the click that led here: the old ones go from the event loop.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        removeLater(item->widget());
        // takeAt hands over the layout item, which is deleted apart from its widget. The stretch
        // at the end is an item too, with a null widget.
        delete item;
    }
    for (const WebSearchResult &result : std::as_const(m_webResults))
        m_list->addWidget(_buildWebResultItem(result));
    // The loop above took the old stretch out with the rows, so it is added again to keep short
    // lists at the top.
    m_list->addStretch(1);
}

// Derives what is visible from the fold state, the delay and the two lists, without rebuilding
// entries. Folded, only the expand button shows; opened but still waiting, the panel is blank;
// after that the header shows with either the list or the hint.
void WebContentPanel::render()
{
    m_expandButton->setVisible(m_isCollapsed);
    m_expanded->setVisible(!m_isCollapsed);
    m_headerControls->setVisible(m_contentVisible);
    m_section->setVisible(m_contentVisible && !m_webResults.isEmpty());
    m_emptyHint->setVisible(m_contentVisible && m_webResults.isEmpty());
    // Appears with the first tick and counts the ticked entries: two of them give "삭제 (2)".
    m_deleteButton->setVisible(!m_selectedWebResults.isEmpty());
    m_deleteButton->setText(QStringLiteral("삭제 (") + QString::number(m_selectedWebResults.size()) +
                            QStringLiteral(")"));
}

} // namespace hl

#include "moc_web_content_panel.cpp"
