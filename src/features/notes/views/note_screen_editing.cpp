// The open note of the notes page: its editor pane, worked by the page's editing session.
#include "base/state/provider_container.h"
#include "features/notes/view_models/note_editor_session.h"
#include "features/notes/view_models/note_fork_state.h"
#include "features/notes/view_models/note_link_targets.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/view_models/shared_note_follower.h"
#include "features/notes/views/editing/note_link_picker_dialog.h"
#include "features/notes/views/note_recovery_bar.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "ui/message_bar.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/spawn_shown.h"

#include <QKeyEvent>
#include <QMimeDatabase>
#include <QTimer>

namespace hl {

namespace {

constexpr int recoveryBarTop = 12;

// Each target carries the canvas's localKey as its id, so followCanvasLink can find the list
// position again from the target that was chosen.
QList<NoteLinkTarget> canvasLinkTargets(const QList<CanvasModel> &canvases)
{
    QList<NoteLinkTarget> targets;
    for (const CanvasModel &canvas : canvases)
        targets.append(NoteLinkTarget{canvas.localKey, canvas.title});
    return targets;
}

// The rows are raw JSON objects. A missing or non-string field reads as an empty string, so each
// row gives exactly one target and none is dropped.
QList<NoteLinkTarget> pdfLinkTargets(const QList<QJsonObject> &rows)
{
    QList<NoteLinkTarget> targets;
    for (const QJsonObject &row : rows)
        targets.append(NoteLinkTarget{row.value(QStringLiteral("id")).toString(),
                                      row.value(QStringLiteral("file_name")).toString()});
    return targets;
}

} // namespace

const QString NoteScreen::sharedNoteWithdrawnText =
    QStringLiteral("작성자가 이 노트를 비공개로 바꾸었거나 삭제해서 더 이상 볼 수 없습니다.");

// Null after leaveNotePane until makeNotePane builds the next pane, so callers test it first.
NoteEditorPane *NoteScreen::notePane() const
{
    return m_pane;
}

// Returns the editing session of the current user, built on first use and built again once the
// user id differs from the one it was made for. The signals are wired here, so a replacement
// session is connected just like the first. The returned reference holds only until the next
// change of user.
NoteEditorSession &NoteScreen::session()
{
    const QString userId = currentUserId();
    if (m_session && m_sessionUserId == userId)
        return *m_session;
    // deleteLater keeps the old session alive until control is back in the event loop, so a call
    // still running inside it can return first.
    if (m_session)
        m_session->deleteLater();
    m_sessionUserId = userId;
    m_session = new NoteEditorSession(m_providers, userId, this);
    NoteWorkspaceViewModel *vm = m_providers.notifier(noteWorkspaceProvider);
    // The workspace saves the open text through this hook. It has to be set for each new session,
    // or the workspace would go on holding the hook of the session just replaced.
    vm->setSaveOpenContent(m_session->saveOpenContentHook());
    // The lambdas below live as long as the session and the page, while the view model belongs to
    // the provider container, so they reach it through a guard.
    const QPointer<NoteWorkspaceViewModel> guarded(vm);
    connect(m_session, &NoteEditorSession::noteSaved, this, [guarded](const NoteModel &note) {
        if (guarded)
            guarded->replaceNote(note);
    });
    connect(m_session, &NoteEditorSession::messageRequested, this,
            [this](const Notice &notice) { showNotice(this, notice); });
    connect(m_session, &NoteEditorSession::saveFailed, this,
            [this](const Notice &notice) { showNotice(this, notice); });
    connect(m_session, &NoteEditorSession::storedNoteChanged, this, [guarded](const NoteModel &note) {
        if (guarded)
            guarded->replaceNote(note);
    });
    connect(m_session, &NoteEditorSession::recoveryCopyOffered, this, &NoteScreen::showRecoveryOffer);
    // The session is the context of both bar connections, not the page. The bar stays while
    // sessions come and go, and a connection ends with its session, so one press does not pile up
    // handlers from earlier sessions.
    connect(m_recoveryBar, &NoteRecoveryBar::restoreRequested, m_session, [this] {
        hideRecoveryOffer();
        m_session->restoreRecoveryCopy();
    });
    connect(m_recoveryBar, &NoteRecoveryBar::discardRequested, m_session, [this] {
        hideRecoveryOffer();
        m_session->discardRecoveryCopy();
    });
    return *m_session;
}

// Builds the pane for a note and opens the note in the session. The order matters: the session
// needs the pane's controller to open the note, and the read-only state is asked for only after
// openNote, because it belongs to the note then open.
QWidget *NoteScreen::makeNotePane(const NoteModel &note, QWidget *host)
{
    auto *pane = new NoteEditorPane(m_providers, note, m_forkStates, m_panels, host);
    m_pane = pane;
    // Carries over the button state that leaveNotePane took from the pane before.
    pane->setButtonsExpanded(m_buttonsExpanded);
    // Used once: the exchange takes the requested way of opening and puts Sidebar back. After
    // followNoteLink sets Link, the next pane gets Link and the one after it Sidebar again.
    m_openedAs = std::exchange(m_nextOpening, NoteOpening::Sidebar);
    // A note without an id has no fork state to look up and starts from the default one.
    const NoteForkState fork = note.id ? m_forkStates->_getNoteForkState(*note.id) : NoteForkState();
    m_openedAsFork = fork.isForkMode;
    // Hidden before openNote and not after it, so that an offer the session makes while opening
    // this note stays visible.
    hideRecoveryOffer();
    NoteEditorSession &editing = session();
    editing.openNote(pane->controller(), note, m_openedAs, fork.isForkMode, fork.tempContent);
    pane->viewModel().setReadOnly(editing.isReadOnly());
    pane->viewModel().setSaveBeforePublishing(editing.saveOpenContentHook());
    // Wired after the first setReadOnly, so that this initial value does not reach followForkMode
    // through readOnlyChanged.
    wireNotePane(*pane);
    // Only a stored, shared note made by someone else is followed; the user's own notes get no
    // follower.
    if (note.id && note.isShared && note.creatorId != currentUserId())
        followSharedNote(*pane, note);
    return pane;
}

// The follower is a child of the pane, so following ends when the pane is destroyed.
void NoteScreen::followSharedNote(NoteEditorPane &pane, const NoteModel &note)
{
    auto *follower = new SharedNoteFollower(m_providers, note, &pane);
    connect(follower, &SharedNoteFollower::rowChanged, this,
            [this, guarded = QPointer(&pane)](const NoteModel &row) {
                // A pane that was left may still exist for a while with its follower running. Its
                // rows are dropped unless it is still the page's current pane.
                if (guarded && guarded == m_pane)
                    takeSharedRow(*guarded, row);
            });
    connect(follower, &SharedNoteFollower::withdrawn, this, &NoteScreen::withdrawSharedNote);
}

// Hands a new row to the three holders of the note: the session, the pane's view model and the
// workspace list. Leaving one out would let it show or pass on the older row.
void NoteScreen::takeSharedRow(NoteEditorPane &pane, const NoteModel &row)
{
    if (m_session)
        m_session->takeSharedRow(row);
    pane.viewModel().followStoredRow(row);
    m_providers.notifier(noteWorkspaceProvider)->replaceNote(row);
}

void NoteScreen::withdrawSharedNote(const QString &noteId)
{
    m_providers.notifier(noteWorkspaceProvider)->forgetNote(noteId);
    showMessageBar(this, sharedNoteWithdrawnText);
}

// Connects the pane to the page. Handlers for link taps are stored in the pane and not tied to the
// page by a connection, so they hold a guard and test it at each tap.
void NoteScreen::wireNotePane(NoteEditorPane &pane)
{
    const QPointer<NoteScreen> self(this);
    pane.setLinkTaps(richtext::LinkTaps{
        .onNoteLinkTap =
            [self](const QString &name) {
                if (self)
                    spawn(self, self->followNoteLink(name), QStringLiteral("Error navigating to note: "),
                          noteOpenFailedText);
            },
        .onCanvasLinkTap =
            [self](const QString &name) {
                if (self)
                    spawn(self, self->followCanvasLink(name), QStringLiteral("Error navigating to canvas: "),
                          QStringLiteral("다이어그램을 열지 못했습니다. 다시 시도해 주세요."));
            },
        .onPdfLinkTap =
            [self](const QString &name) {
                if (self)
                    spawn(self, self->followPdfLink(name), QStringLiteral("Error navigating to PDF: "),
                          QStringLiteral("PDF를 열지 못했습니다. 다시 시도해 주세요."));
            },
    });
    pane.editor()->setFileDropHandler([this](const QList<QUrl> &urls) { dropFilesOnNote(urls); });
    // eventFilter watches the editor for a typed "@"; leaveNotePane takes the filter off again.
    pane.editor()->installEventFilter(this);
    connect(pane.editor(), &richtext::RichTextEditor::saveRequested, this,
            [this] { spawn(this, session().saveNote(), QStringLiteral("Error saving note: ")); });
    connect(&pane, &NoteEditorPane::noteChanged, this, &NoteScreen::takePaneNote);
    connect(&pane.viewModel(), &NotePaneViewModel::noteReloaded, this, &NoteScreen::takeReloadedNote);
    // A change of fork mode is noticed through the read-only signal. followForkMode compares the
    // mode itself, so a read-only change that leaves the mode as it was does nothing more.
    connect(&pane.viewModel(), &NotePaneViewModel::readOnlyChanged, this, [this, guarded = QPointer(&pane)] {
        if (guarded && guarded == m_pane)
            followForkMode(*guarded);
    });
}

// Opens the note again in the session when the pane has entered or left fork mode, with the fork's
// temporary content.
void NoteScreen::followForkMode(NoteEditorPane &pane)
{
    const NoteForkState fork = pane.viewModel().forkState();
    if (!m_session || fork.isForkMode == m_openedAsFork)
        return;
    // Recorded before setReadOnly below: should that emit readOnlyChanged again, the nested call
    // finds the mode unchanged and returns.
    m_openedAsFork = fork.isForkMode;
    // The session's copy comes first because its text may be newer than the pane's; the pane's
    // note serves only when the session has none open.
    const std::optional<NoteModel> open = m_session->openedNote();
    const NoteModel note = open ? *open : pane.viewModel().note();
    m_session->openNote(pane.controller(), note, m_openedAs, fork.isForkMode, fork.tempContent);
    pane.viewModel().setReadOnly(m_session->isReadOnly());
}

// Needs a current pane, as m_pane is used unchecked. The session closes the note while the pane
// and its controller still exist; the pane is not deleted here, only forgotten.
void NoteScreen::leaveNotePane()
{
    m_buttonsExpanded = m_pane->buttonsExpanded();
    m_pane->editor()->removeEventFilter(this);
    hideRecoveryOffer();
    if (m_session)
        m_session->closeNote();
    m_pane = nullptr;
}

// Keeps the local files of a drop and ignores other URLs, such as a link dragged from a browser.
// The type passed on is that of the first file alone, also when several are dropped.
void NoteScreen::dropFilesOnNote(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    const QString mime = QMimeDatabase().mimeTypeForFile(paths.first()).name();
    session().dropFiles(paths, mime);
}

bool NoteScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The "@" picker opens once the key has put its "@" into the note.
    if (m_pane && watched == m_pane->editor() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->text() == u"@")
        QTimer::singleShot(0, this, &NoteScreen::openLinkPicker);
    // The key press is passed on to the default handling, so the "@" is still typed into the note.
    return QWidget::eventFilter(watched, event);
}

// Runs one turn of the event loop after the key, by when the note may have been closed. The
// session decides whether a picker fits here: no offset means none is opened.
void NoteScreen::openLinkPicker()
{
    if (!m_session || !m_pane)
        return;
    const std::optional<int> offset = m_session->linkPickerOffset();
    if (!offset)
        return;
    const NoteWorkspaceState state = m_providers.read(noteWorkspaceProvider).value();
    spawn(this,
          NoteLinkPickerDialog::pickAndInsertLink(*m_session, *offset, state.notes, state.canvases,
                                                  state.pdfDocuments, this),
          QStringLiteral("Error inserting link: "),
          QStringLiteral("노트 링크를 넣지 못했습니다. 다시 시도해 주세요."));
}

// Finds the note by title, lets the session leave the open one, then has the workspace open the
// target. The page, the session or the view model may be gone after each wait, so the guards are
// tested again before they are used.
QCoro::Task<void> NoteScreen::followNoteLink(QString name)
{
    const QPointer<NoteScreen> self(this);
    const QPointer<NoteEditorSession> editing(&session());
    const QPointer<NoteWorkspaceViewModel> vm(m_providers.notifier(noteWorkspaceProvider));
    const std::optional<NoteModel> found = co_await editing->findNoteByTitle(name);
    if (!found || !found->id || !self || !editing || !vm)
        co_return;
    // A link to the note already open ends here, before the session is asked to leave it.
    const std::optional<NoteModel> open = editing->openedNote();
    if (open && open->id == found->id)
        co_return;
    const QList<NoteModel> notes = vm->state().value().notes;
    const std::optional<NoteModel> target = co_await editing->navigateToNote(*found->id, notes);
    if (!target || !target->id || !self || !vm)
        co_return;
    // Consumed by the makeNotePane call that builds the target's pane.
    m_nextOpening = NoteOpening::Link;
    // The session closed the note it showed: whatever happens next, the main area is built again.
    m_contentKey.clear();
    // On failure the pending Link is taken back, so that the pane built by render counts as a
    // Sidebar opening. The exception then goes on to spawn, which holds the text for the user.
    try {
        co_await vm->openNoteById(*target->id);
    } catch (...) {
        if (self) {
            m_nextOpening = NoteOpening::Sidebar;
            render();
        }
        throw;
    }
    if (self)
        render();
}

// The link is resolved to a local key, but selectCanvas takes a list position, so the key is
// searched in the same copy of the list: a match on the third canvas selects index 2. A name that
// resolves to nothing ends without a message.
QCoro::Task<void> NoteScreen::followCanvasLink(QString name)
{
    const QPointer<NoteWorkspaceViewModel> vm(m_providers.notifier(noteWorkspaceProvider));
    const QList<CanvasModel> canvases = vm->state().value().canvases;
    const std::optional<NoteLinkTarget> target =
        session().resolveLinkTarget(NoteLinkKind::Canvas, canvasLinkTargets(canvases), name);
    if (!target)
        co_return;
    for (int i = 0; i < canvases.size(); ++i)
        if (canvases[i].localKey == target->id) {
            co_await vm->selectCanvas(i);
            break;
        }
}

// Resolves the name among the loaded PDF rows, then lets the session navigate. The id selected is
// the one navigateToPdf returns, not the one in the link target.
QCoro::Task<void> NoteScreen::followPdfLink(QString name)
{
    const QPointer<NoteEditorSession> editing(&session());
    const QPointer<NoteWorkspaceViewModel> vm(m_providers.notifier(noteWorkspaceProvider));
    const std::optional<NoteLinkTarget> target =
        editing->resolveLinkTarget(NoteLinkKind::Pdf, pdfLinkTargets(vm->state().value().pdfDocuments), name);
    if (!target)
        co_return;
    const QString pdfId = co_await editing->navigateToPdf(target->id, target->name);
    if (vm)
        co_await vm->selectPdf(pdfId);
}

// Merges a row reported by the pane into the workspace. If the pane read a row titled "A" and a
// save has since stored "B", the workspace gets "B" with the session's content and time, and the
// other columns from the pane.
void NoteScreen::takePaneNote(const NoteModel &note)
{
    if (m_session)
        m_session->takeStoredColumns(note);
    NoteModel taken = note;
    // The text is the session's, as last loaded or saved: a save may have ended after the pane read
    // the row.
    const std::optional<NoteModel> open = m_session ? m_session->openedNote() : std::nullopt;
    if (open && open->id == note.id) {
        taken.title = open->title;
        taken.content = open->content;
        taken.updatedAt = open->updatedAt;
    }
    m_providers.notifier(noteWorkspaceProvider)->replaceNote(taken);
}

// The user's own note and someone else's shared note enter the session by different calls, chosen
// by the creator. Unlike takePaneNote, the row's text wins here.
void NoteScreen::takeReloadedNote(const NoteModel &note)
{
    // A merge changed the row's text: neither the workspace nor the session keeps the older one.
    if (m_session && note.creatorId == currentUserId())
        m_session->takeStoredNote(note);
    else if (m_session)
        m_session->takeSharedRow(note);
    m_providers.notifier(noteWorkspaceProvider)->replaceNote(note);
}

// show must come before placeRecoveryBar, which returns at once for a hidden bar. raise puts the
// bar above its sibling widgets.
void NoteScreen::showRecoveryOffer()
{
    m_recoveryBar->show();
    m_recoveryBar->raise();
    placeRecoveryBar();
}

void NoteScreen::hideRecoveryOffer()
{
    m_recoveryBar->hide();
}

// Centres the bar across the main area and limits it to that area's size. With a main width of 800
// and a bar of 400, x is 200; with a main width of 300 the bar shrinks to 300 and x is 0.
void NoteScreen::placeRecoveryBar()
{
    if (m_recoveryBar->isHidden())
        return;
    const QSize size = m_recoveryBar->sizeHint().boundedTo(m_main->size());
    m_recoveryBar->setGeometry(QRect(QPoint((m_main->width() - size.width()) / 2, recoveryBarTop), size));
}

} // namespace hl
