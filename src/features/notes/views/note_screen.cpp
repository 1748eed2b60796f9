/*
 * Draws the notes page from the workspace state. The constructor builds the fixed frame and
 * watches the workspace provider; a change runs render(), which picks one content for the main
 * area and names it by a key. showContent() builds anew only when that key differs or the content
 * is gone, so an open editor survives unrelated changes. User input goes the other way, into the
 * view model, and comes back as a new state. A shown drawing may have to be released first, after
 * which a timer renders again. Coroutines hold QPointers, since the page or view model may go
 * while they wait.
 */
#include "features/notes/views/note_screen.h"

#include "base/async/pending_writes.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/notes/view_models/note_editor_session.h"
#include "features/notes/view_models/note_fork_state.h"
#include "features/notes/view_models/note_pane_facts.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_graph_area.h"
#include "features/notes/views/note_page_panels.h"
#include "features/notes/views/note_recovery_bar.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "features/pdfviewer/views/pdf_viewer_module.h"
#include "ui/custom_loading_indicator.h"
#include "ui/drag_handle.h"
#include "ui/load_failed_view.h"
#include "ui/press_outside_watcher.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

namespace hl {

namespace {

// The stretches above and below keep the icon and the text in the vertical middle of the main
// area.
QWidget *missingPdfContent(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    auto *icon = new QLabel(QStringLiteral("⚠"), box);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1; font-size: 48px;"), {theme::alert}));
    auto *text = new QLabel(NoteScreen::missingPdfText, box);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch();
    return box;
}

// Opens what a tap on the graph chose. A free function: the graph that asked may be gone by the time
// the opening ends, since opening something replaces it.
QCoro::Task<void> openGraphItem(QPointer<NoteWorkspaceViewModel> vm, QString id, QString kind)
{
    // The view model is checked once, before the first wait, and is not touched again after any of
    // the waits below.
    if (!vm)
        co_return;
    if (kind == u"note") {
        co_await vm->openNoteById(id);
    } else if (kind == u"pdf") {
        co_await vm->selectPdf(id);
    } else {
        // The graph knows a canvas by its id while selectCanvas() takes a position, so the list is
        // searched. Any kind other than "note" and "pdf" ends up here, and an id that is not in
        // the list opens nothing. The loop runs over its own copy of the list and stops after the
        // first match.
        const QList<CanvasModel> canvases = vm->state().value().canvases;
        for (int i = 0; i < canvases.size(); ++i)
            if (canvases[i].id == id) {
                co_await vm->selectCanvas(i);
                break;
            }
    }
}

QCoro::Task<bool> saveNotesPageBeforeExit(QPointer<NoteScreen> page)
{
    // A page that is already gone has nothing left to store, so it answers true and does not hold
    // up quitting.
    if (!page)
        co_return true;
    co_return co_await page->saveBeforeExit();
}

// What the router waits for before it leaves the page: the open note is saved. A failure is printed
// and never keeps the user on the page.
QCoro::Task<void> saveNoteBeforeLeaving(QPointer<NoteScreen> page)
{
    if (!page)
        co_return;
    // The session is taken from the page before the wait, and the page is not used afterwards,
    // since leaving the route may destroy it.
    const QPointer<NoteEditorSession> session = page->editorSession();
    try {
        if (session)
            co_await session->saveNoteWrapper();
        printLine(QStringLiteral("Successfully saved note before route exit"));
    } catch (...) {
        printWarning(QStringLiteral("Error saving note on route exit: ") +
                     errorText(std::current_exception()));
    }
}

// The search panel's offset during its slide: -10 px at the start, 1 px when fully in.
constexpr double searchSlideFrom = -10.0;
constexpr double searchSlideTo = 1.0;
// Distance in pixels from the top of the page to the search panel, which stays the same during the
// slide.
constexpr int searchTop = 40;

} // namespace

const QString NoteScreen::missingPdfText = QStringLiteral("선택된 PDF 문서를 찾을 수 없습니다.");
const QString NoteScreen::noteSearchFailedText = QStringLiteral("노트를 검색하지 못했습니다.");
const QString NoteScreen::noteOpenFailedText = QStringLiteral("노트를 열지 못했습니다.");
const QString NoteScreen::drawingNotReleasedText =
    QStringLiteral("캔버스의 마지막 변경을 저장하지 못했을 수 있습니다: ");

NoteScreen::NoteScreen(ProviderContainer &providers, std::shared_ptr<const NotePagePanels> panels,
                       QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_panels(std::move(panels))
    , m_noteFactory([this](const NoteModel &note, QWidget *host) { return makeNotePane(note, host); })
    , m_forkStates(std::make_shared<NoteForkStates>())
{
    setObjectName(QStringLiteral("NoteScreen"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new NoteSidebar(m_providers, this);
    m_divider = new DragHandle(DragHandle::Column::Left, this);
    m_divider->setObjectName(QStringLiteral("sidebarDivider"));
    m_divider->setLine(2, 2, theme::darkSurface);
    m_divider->setRange(NoteWorkspaceState::minSidebarWidth, NoteWorkspaceState::maxSidebarWidth);
    // A drag only stores the width in the workspace state; render() then hands the stored width
    // back to the divider. The range set above limits what the handle can report.
    connect(m_divider, &DragHandle::resized, this,
            [this](double width) { m_providers.notifier(noteWorkspaceProvider)->setSidebarWidth(width); });
    m_main = new QWidget(this);
    m_mainLayout = new QHBoxLayout(m_main);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(m_divider);
    row->addWidget(m_main, 1);
    // The bar is a child of the main area but is not put in its layout here, so it can float over
    // the content; resizeEvent() has it placed again.
    m_recoveryBar = new NoteRecoveryBar(m_main);
    m_recoveryBar->hide();
    m_drawingGap = new QTimer(this);
    m_drawingGap->setSingleShot(true);
    // The gaps are short, and Qt's default coarse timer may be off by about 5 percent of the
    // interval.
    m_drawingGap->setTimerType(Qt::PreciseTimer);
    // The flag must fall before render(), because showContent() refuses to build anything while it
    // is set.
    connect(m_drawingGap, &QTimer::timeout, this, [this] {
        m_releasingDrawing = false;
        render();
    });
    m_canvasWrites = new PendingWrites(this);
    // The lambda only passes its QPointer on to a free coroutine, which keeps its own copy as a
    // parameter. The wait therefore depends neither on the lambda nor on the page staying alive.
    m_exitSave = ExitSaves::add(m_providers.read(exitSavesProvider), [page = QPointer<NoteScreen>(this)] {
        return saveNotesPageBeforeExit(page);
    });

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(searchSlideMs);
    m_slide->setStartValue(searchSlideFrom);
    m_slide->setEndValue(searchSlideTo);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { placeSearch(); });
    // The same signal ends both directions of the slide, so the panel is hidden only when the
    // search is closed. If it was opened again in the meantime, it stays.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (!m_searchShown && m_search)
            m_search->hide();
    });
    // The search's own button opens and closes it by itself.
    m_searchAway = new PressOutsideWatcher(this);
    m_searchAway->keep(m_sidebar->headerButton(QStringLiteral("Search Note")));
    // toggleSearch() flips the state, so without the isSearching check a press outside could open
    // the search instead of closing it. value() is read only after hasValue() has confirmed there
    // is one.
    connect(m_searchAway, &PressOutsideWatcher::pressedOutside, this, [this] {
        NoteWorkspaceViewModel *vm = m_providers.notifier(noteWorkspaceProvider);
        if (vm->state().hasValue() && vm->state().value().isSearching)
            vm->toggleSearch();
    });

    // The watch brings later changes; the direct call draws the state as it is now.
    m_watch = m_providers.watch(noteWorkspaceProvider, [this] { render(); });
    render();
}

NoteScreen::~NoteScreen() = default;

void NoteScreen::saveBeforeLeaving(Router &router, const Route &route)
{
    m_routeExit = router.addExitHook(
        route, [page = QPointer<NoteScreen>(this)] { return saveNoteBeforeLeaving(page); });
}

void NoteScreen::setNoteContentFactory(NoteContentFactory factory)
{
    m_noteFactory = std::move(factory);
    // The open item keeps its key, so showContent() would take the old content as still right. An
    // empty key matches none and forces a rebuild with the new factory.
    m_contentKey.clear();
    render();
}

QString NoteScreen::currentUserId() const
{
    const auto auth = m_providers.read(authStateProvider);
    // Empty while the sign-in state has no value or nobody is signed in.
    return auth.hasValue() && auth.value() ? auth.value()->id() : QString();
}

void NoteScreen::render()
{
    // A copy held until the end of the method: `state` and the pointers taken from it below refer
    // to it, so they stay valid even if a call made here changes the workspace.
    const AsyncValue<NoteWorkspaceState> value = m_providers.read(noteWorkspaceProvider);
    NoteWorkspaceViewModel *vm = m_providers.notifier(noteWorkspaceProvider);
    if (!value.hasValue()) {
        // Without lists only the main area changes; the sidebar width, chat panel and search stay
        // as the last render left them.
        renderUnread(value.hasError(), vm);
        return;
    }
    const NoteWorkspaceState &state = value.value();
    const QPointer<NoteWorkspaceViewModel> guarded(vm);
    m_divider->setSize(state.sidebarWidth);

    if (state.isGraphView) {
        // isSharedWith() compares the storage, not the items, which is cheap but counts an equal
        // list in new storage as changed. Keeping the copies below also keeps that storage alive,
        // so its address cannot be reused by a different list.
        const bool listsChanged = !m_graphNotes.isSharedWith(state.notes) ||
                                  !m_graphCanvases.isSharedWith(state.canvases) ||
                                  !m_graphPdfs.isSharedWith(state.pdfDocuments);
        m_graphNotes = state.notes;
        m_graphCanvases = state.canvases;
        m_graphPdfs = state.pdfDocuments;
        // The key "graph" is given only to a NoteGraphArea, which is what the static_cast below
        // relies on.
        if (m_contentKey == u"graph" && m_content) {
            // New lists may reach other notes: the graph's notes are fetched again. Other changes of
            // the page leave it be.
            if (listsChanged)
                static_cast<NoteGraphArea *>(m_content.data())->reload(state.canvases, state.pdfDocuments);
        } else {
            showContent(QStringLiteral("graph"), [&](QWidget *host) {
                return new NoteGraphArea(
                    m_providers, m_panels, state.canvases, state.pdfDocuments,
                    [this, guarded](QString id, QString kind) {
                        // Only a note has a way of opening to remember; a tap on a canvas or PDF
                        // leaves the value alone. It is set before the opening starts, so that the
                        // render it causes finds it.
                        if (kind == u"note")
                            m_nextOpening = NoteOpening::Link;
                        return openGraphItem(guarded, id, kind);
                    },
                    host);
            });
        }
    } else if (const CanvasModel *canvas = state.selectedCanvas()) {
        const CanvasModel shown = *canvas;
        showContent(QStringLiteral("canvas:") + shown.localKey,
                    [&](QWidget *host) { return makeDrawing(shown, host); });
    } else if (state.showPdfViewer && state.selectedPdfId) {
        // The selected id may have no row in the list. The notice has a key of its own, so once
        // the row turns up the key changes from "pdf-missing" to "pdf:" with the id, and the
        // viewer is built.
        const std::optional<QJsonObject> row = state.selectedPdf();
        if (row)
            showContent(QStringLiteral("pdf:") + *state.selectedPdfId,
                        [&](QWidget *host) { return makePdfViewer(m_providers, *row, host); });
        else
            showContent(QStringLiteral("pdf-missing"), [](QWidget *host) { return missingPdfContent(host); });
    } else if (const NoteModel *note = state.selectedNote()) {
        const NoteModel open = *note;
        // True only when the pane was built by this call. Later renders of the same note get false
        // and so do not pull the focus away from where the user is typing.
        const bool opened = showContent(QStringLiteral("note:") + open.id.value_or(QString()),
                                        [&](QWidget *host) { return m_noteFactory(open, host); });
        // A note just picked in the tree or a list is there to be written in: typing goes to its
        // text, not to the row that was clicked.
        if (opened && m_pane)
            m_pane->editor()->setFocus(Qt::OtherFocusReason);
    } else {
        showContent(QStringLiteral("empty"),
                    [this](QWidget *host) { return m_panels->makeEmptyNotice(host); });
    }

    renderChatPanel(state);

    // Before the first opening there is no panel to fill; renderSearch() hands over the results
    // itself when it makes one.
    if (m_search && !m_shownResults.isSharedWith(state.searchResults)) {
        m_shownResults = state.searchResults;
        m_panels->setSearchResults(*m_search, m_shownResults);
    }
    renderSearch(state.isSearching);
}

void NoteScreen::renderUnread(bool failed, NoteWorkspaceViewModel *vm)
{
    if (!failed) {
        showContent(QStringLiteral("loading"),
                    [](QWidget *host) { return new CustomLoadingIndicator(host); });
        return;
    }
    const QPointer<NoteWorkspaceViewModel> guarded(vm);
    // Loading and failure have different keys, so going from one to the other rebuilds the main
    // area, while a repeated failure keeps the view that is there.
    showContent(QStringLiteral("unread"), [guarded](QWidget *host) {
        auto *failure = new LoadFailedView(host);
        failure->setText(NoteWorkspaceViewModel::listsUnreadText);
        // The failure view is also the receiver, so the connection ends with it; the view model is
        // guarded separately because it may go first.
        connect(failure, &LoadFailedView::retryRequested, failure, [guarded] {
            if (guarded)
                guarded->readAgain();
        });
        return failure;
    });
}

DragHandle *NoteScreen::chatPanelDivider() const
{
    // Defined here rather than in the header because reading a QPointer needs the complete
    // DragHandle type, which the header only declares.
    return m_chatDivider;
}

void NoteScreen::renderChatPanel(const NoteWorkspaceState &state)
{
    if (!state.showCommentsPanel) {
        if (m_chat) {
            // Deleted later, since the change that hides the panel may come from the panel's own
            // signal. The pointers are cleared at once, so reopening before the deletion makes a
            // new pair.
            m_chat->deleteLater();
            m_chatDivider->deleteLater();
        }
        m_chat = nullptr;
        m_chatDivider = nullptr;
        return;
    }
    const NoteModel *open = state.selectedNote();
    const std::optional<QString> noteId = open ? open->id : std::nullopt;
    // An id may still be selected while the viewer is not shown; the chat is told of a PDF only
    // while it is.
    const std::optional<QString> pdfId = state.showPdfViewer ? state.selectedPdfId : std::nullopt;
    if (!m_chat) {
        m_chatDivider = new DragHandle(DragHandle::Column::Right, m_main);
        m_chatDivider->setObjectName(QStringLiteral("chatPanelDivider"));
        m_chatDivider->setLine(6, 2, theme::divider);
        m_chatDivider->setRange(minChatPanelWidth, maxChatPanelWidth);
        const QPointer<NoteWorkspaceViewModel> vm(m_providers.notifier(noteWorkspaceProvider));
        connect(m_chatDivider, &DragHandle::resized, this, [vm](double width) {
            if (vm)
                vm->setChatPanelWidth(width);
        });
        m_chat = m_panels->makeChatPanel(m_providers, noteId, pdfId, m_main);
        // Appended after the content, which showContent() puts at index 0, so the row reads
        // content, divider, chat whichever was made first.
        m_mainLayout->addWidget(m_chatDivider);
        m_mainLayout->addWidget(m_chat);
        m_chatDivider->show();
        m_chat->show();
    } else {
        m_panels->setChatPanelIds(*m_chat, noteId, pdfId);
    }
    // The fixed width drops the fraction, so 320.7 becomes 320, while the divider keeps the exact
    // value for the next drag.
    m_chat->setFixedWidth(int(state.chatPanelWidth));
    m_chatDivider->setSize(state.chatPanelWidth);
}

bool NoteScreen::showContent(const QString &key, const std::function<QWidget *(QWidget *)> &build)
{
    // Example: with "note:a" open, a new sidebar width renders with the same key and ends here,
    // leaving the editor and its text untouched. The second test covers content that was deleted
    // from elsewhere.
    if (key == m_contentKey && m_content)
        return false;
    // A drawing being released empties the main area and renders again when it is done.
    if (m_releasingDrawing || releaseDrawingFor(key))
        return false;
    // The old content is cleared before the new one is built, because clearing also resets the key
    // and the drawing, which must then belong to the new content.
    clearContent();
    m_contentKey = key;
    m_content = build(m_main);
    // Index 0 keeps the content left of an open chat panel, and the stretch gives it the width
    // that the chat leaves over.
    m_mainLayout->insertWidget(0, m_content, 1);
    m_content->show();
    return true;
}

void NoteScreen::clearContent()
{
    // Has to come first, while the pane and its editor still exist.
    if (m_pane)
        leaveNotePane();
    if (m_content) {
        // Out of sight at once; deleted once control is back in the event loop.
        m_content->hide();
        m_content->deleteLater();
    }
    // Cleared although the widget lives a little longer, so that nothing takes the one waiting for
    // deletion for the shown content.
    m_content = nullptr;
    m_contentKey.clear();
    m_drawing = nullptr;
    m_drawnCanvas.reset();
}

void NoteScreen::renderSearch(bool open)
{
    // render() calls this on every change of the workspace; only a real opening or closing may
    // move the focus and start the slide.
    if (open == m_searchShown)
        return;
    m_searchShown = open;
    // Made at the first opening and then kept, so closing merely hides it. Its parent is the page,
    // not the main area, which lets it lie over the sidebar and the chat as well.
    if (open && !m_search) {
        NoteWorkspaceViewModel *vm = m_providers.notifier(noteWorkspaceProvider);
        const QPointer<NoteWorkspaceViewModel> guarded(vm);
        NotePagePanels::SearchCallbacks callbacks{
            .onSearchChanged =
                [this, guarded](const QString &text) {
                    if (guarded)
                        spawn(this, guarded->searchNotes(text), QStringLiteral("Error searching notes: "),
                              noteSearchFailedText);
                },
            .onSelect =
                [this, guarded](const QString &noteId) {
                    // Set before the opening starts, as for a graph item, so the note counts as
                    // reached by a link.
                    m_nextOpening = NoteOpening::Link;
                    if (guarded)
                        spawn(this, guarded->openNoteById(noteId), QStringLiteral("Error opening note: "),
                              noteOpenFailedText);
                },
            .onClose =
                [guarded] {
                    if (guarded && guarded->state().value().isSearching)
                        guarded->toggleSearch();
                },
        };
        m_search = m_panels->makeSearchPanel(m_providers, currentUserId(), callbacks, this);
        m_search->setObjectName(QStringLiteral("noteSearchPanel"));
        // Presses inside the panel must not count as presses elsewhere, or the first click on a
        // result would close it.
        m_searchAway->keep(m_search);
        m_shownResults = m_providers.read(noteWorkspaceProvider).value().searchResults;
        m_panels->setSearchResults(*m_search, m_shownResults);
    }
    if (!m_search)
        return;
    if (open) {
        m_search->show();
        m_search->raise();
        // What the user types at once is a search, not more of the open note.
        QWidget *focused = QApplication::focusWidget();
        // Remembered only when the focus is outside the panel. On reopening during the closing
        // slide the focus may still be inside, and the place noted earlier stays.
        if (focused && !m_search->isAncestorOf(focused))
            m_focusBeforeSearch = focused;
        m_search->setFocus(Qt::PopupFocusReason);
        m_slide->setDirection(QAbstractAnimation::Forward);
        m_searchAway->arm();
    } else {
        m_slide->setDirection(QAbstractAnimation::Backward);
        m_searchAway->disarm();
        QWidget *focused = QApplication::focusWidget();
        // The focus goes back only if it is still in the panel. When a press elsewhere closed the
        // search and moved the focus there, that choice stands.
        if (m_focusBeforeSearch && focused && m_search->isAncestorOf(focused))
            m_focusBeforeSearch->setFocus(Qt::PopupFocusReason);
    }
    placeSearch();
    // A slide still running has already turned round where it was, and start() then does nothing.
    // One that has ended runs again in the direction just set.
    m_slide->start();
}

void NoteScreen::placeSearch()
{
    if (!m_search)
        return;
    // The panel gets the size it asks for, but never more than the page itself has.
    const QSize size = m_search->sizeHint().boundedTo(this->size());
    const double offset =
        m_slide->currentValue().isValid() ? m_slide->currentValue().toDouble() : searchSlideTo;
    // Centred, then shifted sideways by the offset. On a page 1000 wide a panel of 600 starts at x
    // = 200 - 10 = 190 and comes to rest at 201, with y at 40 throughout.
    m_search->setGeometry(QRect(QPoint((width() - size.width()) / 2 + int(offset), searchTop), size));
}

void NoteScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout moves the search panel or the recovery bar, so both are placed by hand whenever
    // the page changes size.
    placeSearch();
    placeRecoveryBar();
}

} // namespace hl

#include "moc_note_screen.cpp"
