/*
 * Lists the files of several spaces in a side panel that can be folded away, along with web pages
 * the user has added as sources. Nothing is updated in place: each change of the web content
 * store, a space or its files calls render(), which discards the widgets and builds them again
 * from the providers and the panel's own lists. Folding is left to the owner, which is told
 * through a callback and answers with setCollapsed(). Searching, importing and opening are
 * coroutines that test a QPointer to the panel after waiting. Web entries are ticked by a key made
 * of position and address, which drawing and deleting must build alike.
 */
#include "features/spaces/views/space_files_panel.h"

#include "backend/backend_exception.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/io/file_work.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/view_models/web_content_import.h"
#include "features/ai/view_models/web_content_notifier.h"
#include "features/ai/views/web_search_dialog.h"
#include "features/spaces/view_models/space_file_kind.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "features/spaces/views/elided_line.h"
#include "features/spaces/views/file_failure_mark.h"
#include "features/spaces/views/note_content_dialog.h"
#include "features/spaces/views/text_icon.h"
#include "ui/activity_spinner.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

// One column for the marks of every kind of entry, so that their texts line up.
constexpr int fileMarkWidth = 24;

// Files of these kinds are documents the user picked for a space; anything else a stored row names
// is opened only after asking.
const QStringList documentExtensions{QStringLiteral("pdf"), QStringLiteral("doc"),  QStringLiteral("docx"),
                                     QStringLiteral("hwp"), QStringLiteral("hwpx"), QStringLiteral("txt"),
                                     QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("xls"),
                                     QStringLiteral("xlsx")};

QLabel *redText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::danger}));
    label->setWordWrap(true);
    return label;
}

// The colour of a file's icon tells its kind at a glance.
QColor fileToneColour(SpaceFileKind::Tone tone)
{
    // Each tone is listed and there is no default, so a compiler that checks enum switches can
    // point here when a new tone is added. Other leaves the switch and shares the return below.
    switch (tone) {
    case SpaceFileKind::Tone::Document:
        return theme::fileDocument;
    case SpaceFileKind::Tone::Pdf:
        return theme::filePdf;
    case SpaceFileKind::Tone::Spreadsheet:
        return theme::fileSpreadsheet;
    case SpaceFileKind::Tone::Slides:
        return theme::fileSlides;
    case SpaceFileKind::Tone::Other:
        break;
    }
    return theme::fileOther;
}

QToolButton *iconButton(const QString &glyph, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// onToggle must hold a function: both fold buttons call it without a test, and calling an empty
// std::function throws.
SpaceFilesPanel::SpaceFilesPanel(ProviderContainer &providers, QStringList spaceIds, bool isCollapsed,
                                 std::function<void()> onToggle, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_spaceIds(std::move(spaceIds))
    , m_collapsed(isCollapsed)
    , m_onToggle(std::move(onToggle))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("spaceFilesPanel"));
    m_layout->setContentsMargins(8, 8, 8, 8);
    // The returned handle is kept for the panel's whole life, also while it is folded, because the
    // web list has to notice when the store is emptied.
    m_store = m_providers.watch(webContentProvider, [this] { render(); });
    // A panel that starts open waits for the same delay as one being unfolded; the render below
    // therefore draws it blank at first.
    if (!m_collapsed)
        scheduleReveal();
    render();
}

SpaceFilesPanel::~SpaceFilesPanel() = default;

void SpaceFilesPanel::setCollapsed(bool isCollapsed)
{
    // Repeating the current state does nothing, so an owner may call this freely without starting
    // another reveal or redraw.
    if (isCollapsed == m_collapsed)
        return;
    m_collapsed = isCollapsed;
    // Reset on folding, so the next unfolding shows the blank panel again until its delay has
    // passed.
    if (m_collapsed)
        _contentVisible = false;
    else
        scheduleReveal();
    render();
}

// Shows the content only after a delay, not in the moment of unfolding. The panel is the timer's
// context object, so the callback does not run once the panel has been destroyed.
void SpaceFilesPanel::scheduleReveal()
{
    // Never cancelled: a reveal that ends while the panel is expanded shows the content.
    QTimer::singleShot(revealDelayMs, this, [this] {
        // The panel may have been folded again during the delay.
        if (m_collapsed)
            return;
        _contentVisible = true;
        render();
    });
}

// Called on each full render, so it adds only what is missing: redrawing ten times still leaves
// one subscription per key. The prefixes keep the two subscriptions of one space apart, such as
// "space:7" and "files:7".
void SpaceFilesPanel::watchProviders()
{
    for (const QString &id : std::as_const(m_spaceIds)) {
        if (!m_subscriptions.contains(QStringLiteral("space:") + id))
            m_subscriptions.emplace(QStringLiteral("space:") + id,
                                    m_providers.watch(spaceDetailStreamProvider(id), [this] { render(); }));
        if (!m_subscriptions.contains(QStringLiteral("files:") + id))
            m_subscriptions.emplace(QStringLiteral("files:") + id,
                                    m_providers.watch(spaceFileInfosProvider(id), [this] { render(); }));
    }
}

// Draws one of three states: folded to a single button, open but still blank, or open with all its
// content. Ticks and web entries live in members, so they survive the rebuilding.
void SpaceFilesPanel::render()
{
    const QList<WebPageContent> store = m_providers.read(webContentProvider);
    // Acts only when the store's size has changed since the last render. Going from 2 to 0 means
    // that it was emptied elsewhere, and the list here follows. Entries just added to a store that
    // was empty all along stay, because 0 to 0 is no change; during an import the list is kept in
    // any case.
    if (store.size() != _lastStoreCount) {
        _lastStoreCount = store.size();
        if (store.isEmpty() && !_webResults.isEmpty() && !_isExtracting) {
            printLine(QStringLiteral("🧹 UI 목록 초기화 (Provider 비어짐)"));
            _webResults.clear();
            // Cleared along with the entries, because the ticks refer to positions in that list.
            _selectedWebResults.clear();
        }
    }
    // The old widgets are hidden at once but deleted later: the redraw is often started by a
    // checkbox inside one of them, which is still sending its signal.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (m_collapsed) {
        // A folded panel shows nothing of the spaces, so their subscriptions are dropped and
        // changes to them no longer redraw it. watchProviders() makes them again when the content
        // is next shown.
        m_subscriptions.clear();
        auto *expand = iconButton(QStringLiteral("»"), QStringLiteral("Space 파일 목록 펼치기"), this);
        expand->setObjectName(QStringLiteral("expandSpaceFiles"));
        connect(expand, &QToolButton::clicked, this, [this] { m_onToggle(); });
        m_layout->addWidget(expand, 0, Qt::AlignTop);
        return;
    }
    if (!_contentVisible) {
        // An empty widget fills the panel until scheduleReveal() sets the flag and draws again.
        m_layout->addWidget(new QWidget(this));
        return;
    }
    // Placed after both early returns, so the spaces are first watched when their content is
    // really drawn, and before the sections below read from the same providers.
    watchProviders();
    m_layout->addWidget(buildHeader());
    if (!_webResults.isEmpty())
        m_layout->addWidget(buildWebSection());
    auto *list = new QWidget;
    auto *sections = new QVBoxLayout(list);
    sections->setContentsMargins(0, 0, 0, 0);
    for (const QString &id : std::as_const(m_spaceIds))
        sections->addWidget(buildSpaceSection(id));
    sections->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Rows cut their texts to the panel's width; they never scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // The list takes the remaining height, while the header and the web entries above it stay in
    // place and do not scroll along.
    m_layout->addWidget(scroll, 1);
}

QWidget *SpaceFilesPanel::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *collapse = iconButton(QStringLiteral("«"), QStringLiteral("패널 접기"), header);
    collapse->setObjectName(QStringLiteral("collapseSpaceFiles"));
    auto *title = new ElidedLine(QStringLiteral("Space 파일 목록"), header);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // The magnifier as an icon: as a character of the label it is drawn wider than the button measures
    // it, and the text runs into the button's edge.
    auto *search = new QPushButton(textIcon(QStringLiteral("🔍")), QStringLiteral("웹 소스검색"), header);
    search->setObjectName(QStringLiteral("webSourceSearch"));
    row->addWidget(collapse);
    // The title takes the spare width and is the part that gets cut in a narrow panel, so both
    // buttons stay whole.
    row->addWidget(title, 1);
    row->addWidget(search);
    // Only reports the click. The panel's own state changes when the owner calls setCollapsed(),
    // so the two cannot disagree.
    connect(collapse, &QToolButton::clicked, this, [this] { m_onToggle(); });
    connect(search, &QPushButton::clicked, this, [this] {
        spawn(this, searchWebSources(), QStringLiteral("❌ 웹 소스검색 오류: "),
              QStringLiteral("웹 소스를 검색하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    return header;
}

QWidget *SpaceFilesPanel::buildWebSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("추가된 목록"), section);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    top->addWidget(heading);
    top->addStretch();
    // The button exists only while something is ticked and carries the count. Each tick redraws
    // the panel, which keeps the number right.
    if (!_selectedWebResults.isEmpty()) {
        auto *remove = new QPushButton(QStringLiteral("삭제 (%1)").arg(_selectedWebResults.size()), section);
        remove->setObjectName(QStringLiteral("deleteWebSources"));
        connect(remove, &QPushButton::clicked, this, &SpaceFilesPanel::_deleteSelectedWebResults);
        top->addWidget(remove);
    }
    column->addLayout(top);
    auto *entries = new QWidget;
    auto *rows = new QVBoxLayout(entries);
    for (int i = 0; i < _webResults.size(); ++i) {
        const WebSearchResult result = _webResults.at(i);
        // The position is part of the key, so two entries with the same address, or with none, can
        // be ticked separately: "0|" and "1|" differ. _deleteSelectedWebResults() builds the same
        // text, and a change here must be made there too.
        const QString key = QString::number(i) + QLatin1Char('|') + result.url;
        auto *entry = new QFrame(entries);
        if (_selectedWebResults.contains(key))
            entry->setStyleSheet(theme::styleSheet(
                QStringLiteral("QFrame { background: %1; border-radius: 6px; }"), {theme::chosenBackground}));
        auto *line = new QHBoxLayout(entry);
        auto *tick = new QCheckBox(entry);
        // Set before the signal is connected. The other way round, restoring a tick would fire
        // toggled and start a new render from inside this one.
        tick->setChecked(_selectedWebResults.contains(key));
        auto *texts = new QVBoxLayout;
        texts->addWidget(
            new ElidedLine(result.title.isEmpty() ? QStringLiteral("No Title") : result.title, entry));
        texts->addWidget(new ElidedLine(result.url.isEmpty() ? QStringLiteral("No URL") : result.url, entry));
        auto *open = iconButton(QStringLiteral("↗"), QStringLiteral("웹브라우저에서 열기"), entry);
        line->addWidget(tick);
        line->addWidget(new QLabel(QStringLiteral("🌐"), entry));
        line->addLayout(texts, 1);
        line->addWidget(open);
        rows->addWidget(entry);
        connect(tick, &QCheckBox::toggled, this, [this, key](bool on) {
            if (on)
                _selectedWebResults.insert(key);
            else
                _selectedWebResults.remove(key);
            // Needed for the row's background and the delete button's count. It replaces this very
            // checkbox, which lasts until control is back in the event loop.
            render();
        });
        // The address is copied into the handler, as the entry it came from may have left the list
        // by then.
        connect(open, &QToolButton::clicked, this, [this, url = result.url] {
            if (url.isEmpty())
                showNotice(this, Notice::failure(QStringLiteral("유효하지 않은 URL입니다")));
            else
                openLink(url);
        });
    }
    rows->addStretch();
    auto *scroll = new QScrollArea(section);
    scroll->setWidgetResizable(true);
    // A fixed height with its own scrolling, so a long list of web entries does not push the
    // spaces' files out of the panel.
    scroll->setFixedHeight(150);
    scroll->setWidget(entries);
    column->addWidget(scroll);
    return section;
}

// Builds one space's block and stops at the first thing missing: an error, then a space still
// loading, then the state of its files. A spinner needs no follow-up here, because the
// subscription redraws the panel when the value arrives. One broken space leaves the others'
// blocks unaffected.
QWidget *SpaceFilesPanel::buildSpaceSection(const QString &spaceId)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("spaceFilesSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 4, 0, 4);
    const AsyncValue<SpaceModel> space = m_providers.read(spaceDetailStreamProvider(spaceId));
    if (space.hasError()) {
        // The backend's own words stay in the log; a space that cannot be read is most often gone.
        printWarning(QStringLiteral("공간 조회 오류 (") + spaceId + QStringLiteral("): ") +
                     space.errorText());
        column->addWidget(redText(
            QStringLiteral("공간을 불러올 수 없습니다. 삭제되었거나 볼 수 있는 권한이 없습니다."), section));
        return section;
    }
    if (!space.hasValue()) {
        column->addWidget(new ActivitySpinner(section), 0, Qt::AlignLeft);
        return section;
    }
    auto *band = new ElidedLine(space.value().title, section);
    band->setObjectName(QStringLiteral("spaceFilesTitle"));
    band->setStyleSheet(theme::styleSheet(
        QStringLiteral("font-weight: bold; background: %1; padding: 4px; border-radius: 4px;"),
        {theme::softBackground}));
    column->addWidget(band);
    const AsyncValue<QList<SpaceFileInfo>> files = m_providers.read(spaceFileInfosProvider(space.value().id));
    // Exactly one of four outcomes is drawn below the title: error, loading, empty or rows. The
    // error is tested first, and value() is asked only after hasValue() has answered yes.
    if (files.hasError()) {
        printWarning(QStringLiteral("공간 파일 목록 오류 (") + spaceId + QStringLiteral("): ") +
                     files.errorText());
        column->addWidget(redText(QStringLiteral("파일 목록을 불러오지 못했습니다."), section));
    } else if (!files.hasValue()) {
        column->addWidget(new ActivitySpinner(section), 0, Qt::AlignLeft);
    } else if (files.value().isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("파일이 없습니다"), section);
        empty->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
        column->addWidget(empty);
    } else {
        for (const SpaceFileInfo &file : files.value())
            column->addWidget(buildFileRow(space.value().storageId, file, section));
    }
    return section;
}

// Draws a video link or a stored file with the same frame: mark on the left, texts in the middle,
// open button on the right. The branches differ in the texts and in what opening does: a link goes
// to the browser, a file is fetched first.
QWidget *SpaceFilesPanel::buildFileRow(const QString &storageId, const SpaceFileInfo &file, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("spaceFileRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 2, 4, 2);
    auto *texts = new QVBoxLayout;
    auto *open = iconButton(QStringLiteral("↗"), QStringLiteral("열기"), row);
    open->setObjectName(QStringLiteral("openSpaceFile"));
    if (file.isYouTube()) {
        auto *mark = new QLabel(QStringLiteral("▶"), row);
        mark->setStyleSheet(
            theme::styleSheet(QStringLiteral("color: %1; font-size: 18px;"), {theme::videoMark}));
        // Falls back to the file name when no title was stored.
        auto *title = new QLabel(file.title.value_or(file.fileName), row);
        title->setWordWrap(true);
        // Room for two lines and 2 pixels to spare: a line spacing of 16 gives a limit of 34. A
        // longer title is cut off there instead of making the row grow.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(title);
        if (file.author && !file.author->isEmpty()) {
            auto *author = new QLabel(QStringLiteral("by ") + *file.author, row);
            author->setStyleSheet(
                theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::secondaryText}));
            texts->addWidget(author);
        }
        if (file.failed())
            texts->addWidget(fileFailureMark(row));
        mark->setFixedWidth(fileMarkWidth);
        mark->setAlignment(Qt::AlignCenter);
        line->addWidget(mark);
        // Reading the address this way needs isYouTube() to hold only for entries that have one.
        connect(open, &QToolButton::clicked, this, [this, url = *file.url] { openLink(url); });
    } else {
        const SpaceFileKind kind = SpaceFileKind::of(file.fileExt);
        auto *icon = new QLabel(kind.icon, row);
        icon->setStyleSheet(
            theme::styleSheet(QStringLiteral("font-size: 18px; color: %1;"), {fileToneColour(kind.tone)}));
        texts->addWidget(new ElidedLine(file.fileName, row));
        auto *kindText = new QLabel(kind.text + QStringLiteral(" 파일"), row);
        kindText->setObjectName(QStringLiteral("spaceFileKind"));
        kindText->setStyleSheet(
            theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::secondaryText}));
        texts->addWidget(kindText);
        if (file.failed())
            texts->addWidget(fileFailureMark(row));
        icon->setFixedWidth(fileMarkWidth);
        icon->setAlignment(Qt::AlignCenter);
        line->addWidget(icon);
        // The handler takes copies, because the reference belongs to a list from the provider that
        // can be replaced while the row is still on screen.
        connect(open, &QToolButton::clicked, this, [this, storageId, file] {
            spawn(this, _openFile(storageId, file.fileId, file.fileName, file.fileExt),
                  QStringLiteral("파일 다운로드 실패: "));
        });
    }
    line->addLayout(texts, 1);
    line->addWidget(open);
    return row;
}

QCoro::Task<void> SpaceFilesPanel::searchWebSources()
{
    const QPointer<SpaceFilesPanel> self(this);
    const QPointer<WebSearchDialog> dialog = new WebSearchDialog(m_providers, this);
    const int answer = co_await awaitDialog(dialog);
    // With the dialog gone there is no selection left to read, so this ends as quietly as a
    // cancel.
    if (!self || !dialog)
        co_return;
    // Read before the dialog is given up for deletion, which happens for every answer; a cancelled
    // search is dropped only afterwards.
    const QList<WebSearchResult> results = dialog->selectedResults();
    dialog->deleteLater();
    if (answer != QDialog::Accepted || results.isEmpty())
        co_return;
    co_await addWebResults(results);
}

// Takes the results by value, so they stay in the coroutine's frame while the pages are being
// fetched. The entries are listed first and their content follows, so the user sees them at once.
QCoro::Task<void> SpaceFilesPanel::addWebResults(QList<WebSearchResult> results)
{
    const QPointer<SpaceFilesPanel> self(this);
    listWebResults(_webResults, results);
    // Set before the first render. As long as it is true, render() does not take an empty store as
    // a reason to clear the entries that were just listed.
    _isExtracting = true;
    render();
    const QStringList failed = co_await extractAndAddWebContents(m_providers, results);
    if (!self)
        co_return;
    _isExtracting = false;
    // Only failures are reported; a complete import ends without a message.
    if (!failed.isEmpty())
        showMessageBar(this, extractionFailureText(failed), {.severity = Severity::Failure});
}

void SpaceFilesPanel::_deleteSelectedWebResults()
{
    QStringList urls;
    QList<WebSearchResult> kept;
    // Splits the list in one pass into entries to keep and addresses to remove from the store. An
    // entry without an address just leaves the list, as there is nothing to look it up by.
    for (int i = 0; i < _webResults.size(); ++i) {
        const WebSearchResult &result = _webResults.at(i);
        if (_selectedWebResults.contains(QString::number(i) + QLatin1Char('|') + result.url)) {
            if (!result.url.isEmpty())
                urls.append(result.url);
        } else {
            kept.append(result);
        }
    }
    _webResults = kept;
    // Removing entries shifts the ones behind them: with entry 1 gone, entry 2 becomes 1 and its
    // old key would no longer match. The ticks are therefore dropped as a whole.
    _selectedWebResults.clear();
    // The panel's own list is finished and drawn before the store is touched, because a removal
    // there can call render() again through the subscription. The addresses are in a local list,
    // so such a redraw does not disturb the loop.
    render();
    for (const QString &url : std::as_const(urls))
        m_providers.notifier(webContentProvider)->removeWebContentByUrl(url);
}

// The arguments are taken by value, since the download outlasts the click that started it. Notes
// open in a viewer inside the program; anything else is fetched, written to the temp folder and
// passed to the system.
QCoro::Task<void> SpaceFilesPanel::_openFile(QString storageId, QString fileId, QString fileName,
                                             QString fileExt)
{
    // For a note the file id is all the viewer needs, so nothing is downloaded. Capitals in the
    // extension make no difference.
    if (fileExt.compare(QStringLiteral("note"), Qt::CaseInsensitive) == 0) {
        auto *viewer = new NoteContentDialog(m_providers, fileId, fileName, this);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->open();
        co_return;
    }
    const QPointer<SpaceFilesPanel> self(this);
    try {
        const QByteArray bytes =
            co_await m_providers.notifier(spacesProvider)->downloadFile(storageId, fileId);
        if (!self)
            co_return;
        // An empty answer counts as a failed download, so no empty file is written or opened.
        if (bytes.isEmpty()) {
            showNotice(this, Notice::failure(QStringLiteral("파일을 다운로드할 수 없습니다.")));
            co_return;
        }
        // A stored name is another user's text: only its last part names the file, inside the temp folder.
        const QString baseName =
            QFileInfo(QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        // Both kinds of slash separate folders here, so "a\b/c.pdf" has become "c.pdf". A name
        // like "docs/" leaves nothing and "a/.." leaves "..", which would stand for a folder and
        // not a file. The exception ends in the last handler below.
        if (baseName.isEmpty() || baseName == u"." || baseName == u"..")
            throw AppException(QStringLiteral("잘못된 파일 이름입니다"));
        const QString path = QDir(QDir::tempPath()).filePath(baseName);
        QCoro::Task<FileWorkResult> saving = saveFileOffThread(path, bytes);
        const FileWorkResult saved = co_await std::move(saving);
        if (!self)
            co_return;
        // The log gets the full path and the system's reason, while the exception carries only the
        // file's name.
        if (!saved.ok()) {
            qCWarning(logArea()).noquote() << QStringLiteral("Cannot save the downloaded file ") % path %
                                                  QStringLiteral(": ") % saved.errorString;
            throw AppException(QStringLiteral("파일을 쓸 수 없습니다: ") + baseName);
        }
        // Goes by the ending of the name actually written, not by the stored extension, since that
        // ending is what the system uses to choose a program. "Report.PDF" opens directly;
        // "report.pdf.exe" ends in "exe" and asks, and so does a name without an ending.
        if (!documentExtensions.contains(QFileInfo(baseName).suffix().toLower())) {
            const QPointer<QMessageBox> box = new QMessageBox(
                QMessageBox::Question, QStringLiteral("파일 열기"),
                QStringLiteral("%1 파일은 문서가 아닙니다. 그래도 여시겠습니까?").arg(baseName),
                QMessageBox::Yes | QMessageBox::No, this);
            co_await awaitDialog(box);
            // Closing the box in another way, or losing it with its parent, counts as a no.
            const bool agreed = box && box->clickedButton() == box->button(QMessageBox::Yes);
            if (box)
                box->deleteLater();
            if (!self || !agreed)
                co_return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } catch (const backend::BackendException &) {
        // The storage's own words stay in the log.
        printWarning(QStringLiteral("파일 다운로드 실패: ") + errorText(std::current_exception()));
        // The failure may arrive after the panel has gone; it is in the log by then, and only the
        // notice is left out.
        if (self)
            showNotice(this, Notice::failure(QStringLiteral(
                                 "파일 다운로드 실패: 파일을 가져오지 못했습니다. 삭제되었을 수 있습니다.")));
    } catch (...) {
        // Everything that is not a backend error ends here, including the two exceptions thrown
        // above for a bad name and a failed write.
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("파일 다운로드 실패: ") + errorText(failure));
        if (self)
            showNotice(this,
                       Notice::failure(failureShownText(
                           QStringLiteral("파일 다운로드 실패: 파일을 열지 못했습니다. 다시 시도해 주세요."),
                           failure)));
    }
}

// Hands only http and https addresses to the system; another scheme, or none at all, is refused.
// The tests run from left to right, so the browser is tried only after the address has passed, and
// its refusal leads to the same notice.
void SpaceFilesPanel::openLink(const QString &url)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != u"http" && scheme != u"https") ||
        !QDesktopServices::openUrl(address))
        showNotice(this, Notice::failure(QStringLiteral("URL을 열 수 없습니다: ") + url));
}

} // namespace hl

#include "moc_space_files_panel.cpp"
