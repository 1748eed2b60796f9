/*
 * Holds the notes page's state and decides what its main area shows: a note, a canvas, a PDF or
 * the graph. build() loads the four lists for the signed-in user; later edits go through update(),
 * which changes a copy and publishes it whole. Opening something saves the open note through a
 * hook before the selection switches. Two counters, m_choices and m_searchGeneration, let a slow
 * read notice that a later request has overtaken it.
 */
#include "features/notes/view_models/note_workspace_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/error/notice.h"
#include "base/log/console.h"
#include "base/state/selection.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/canvas/view_models/canvas_list_reader.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/view_models/note_pane_facts.h"
#include "features/notes/view_models/pdf_library_reader.h"

#include <algorithm>
#include <utility>

namespace hl {

namespace {

// No auth value and nobody signed in both give no id, and build() then answers with an empty
// state.
std::optional<QString> workspaceUserIdOf(const AsyncValue<std::optional<backend::User>> &auth)
{
    if (!auth.hasValue() || !auth.value())
        return std::nullopt;
    return auth.value()->id();
}

} // namespace

const QString NoteWorkspaceViewModel::newNoteTitle = QStringLiteral("Undefined");
const QString NoteWorkspaceViewModel::newFolderName = QStringLiteral("New Folder");
const QString NoteWorkspaceViewModel::noteTextUnreadText =
    QStringLiteral("노트를 열지 못했습니다: 노트 내용을 불러오지 못했습니다. 잠시 후 다시 시도해 주세요.");
const QString NoteWorkspaceViewModel::listsUnreadText =
    QStringLiteral("노트 목록을 불러오지 못했습니다.\n잠시 후 다시 시도해 주세요.");

// Without a hook saveOpenNote() does nothing, so selecting works before setSaveOpenContent() is
// called.
NoteWorkspaceViewModel::NoteWorkspaceViewModel() : m_saveOpenContent(nullptr)
{
}

// Watches just the user id, picked out by select(), so other changes to the auth state do not
// reload the lists.
QCoro::Task<NoteWorkspaceState> NoteWorkspaceViewModel::build()
{
    const std::optional<QString> userId = ref().watch(select(authStateProvider, workspaceUserIdOf));
    NoteWorkspaceState loaded;
    // Set before the early return, so an index built for an earlier user does not answer the next
    // search.
    m_searchIndexStale = true;
    if (!userId)
        co_return loaded;
    const std::shared_ptr<NoteRepository> notes = ref().read(noteRepository);
    const CanvasListReader canvases(ref().container());
    const PdfLibraryReader pdfs(ref().container());
    // The four reads go out together (a task runs up to its first wait when made): the page waits
    // for the slowest, not for their sum. The notes come without their texts, a fraction of the
    // bytes however many notes there are; a note's text is read when it opens.
    QCoro::Task<QList<NoteModel>> readingNotes = notes->fetchMyNoteList(*userId);
    QCoro::Task<QList<FolderModel>> readingFolders = notes->fetchMyFolders(*userId);
    QCoro::Task<QList<CanvasModel>> readingCanvases = canvases.fetchMyCanvases(*userId);
    QCoro::Task<QList<QJsonObject>> readingPdfs = pdfs.getUserPdfs(*userId);
    try {
        loaded.notes = co_await readingNotes;
        loaded.folders = co_await readingFolders;
        loaded.canvases = co_await readingCanvases;
        printLine(QStringLiteral("캔버스 %1개 로드 완료").arg(loaded.canvases.size()));
        loaded.pdfDocuments = co_await readingPdfs;
        printLine(QStringLiteral("📄 Supabase PDF 문서 %1개 로드 완료").arg(loaded.pdfDocuments.size()));
    } catch (...) {
        // The page says so in its own words; the cause is only here.
        printWarning(QStringLiteral("Error reading the notes page's lists: ") +
                     errorText(std::current_exception()));
        // Passed on so that a half-filled state is not published; the lists already read are
        // dropped.
        throw;
    }
    co_return loaded;
}

void NoteWorkspaceViewModel::readAgain()
{
    ref().container().invalidate(noteWorkspaceProvider);
}

void NoteWorkspaceViewModel::setSaveOpenContent(SaveHook hook)
{
    m_saveOpenContent = std::move(hook);
}

// Returns a copy, or an empty state while there is no value. Pointers into it last only as long as
// the copy, which is why callers keep it in a local.
NoteWorkspaceState NoteWorkspaceViewModel::current() const
{
    return state().hasValue() ? state().value() : NoteWorkspaceState();
}

// The change runs before this returns, so callers may capture locals by reference. It starts from
// the state at the moment of the call, not from a copy taken before a co_await.
void NoteWorkspaceViewModel::update(const std::function<void(NoteWorkspaceState &)> &change)
{
    NoteWorkspaceState next = current();
    change(next);
    setData(std::move(next));
}

// Logs the error, puts it into the provider's state and throws it again. Since it does not return,
// code after a caller's catch block runs only on success.
void NoteWorkspaceViewModel::fail(const QString &consoleLine, std::exception_ptr error)
{
    printWarning(consoleLine + errorText(error));
    setError(error);
    std::rethrow_exception(error);
}

// Waits for the auth state, then gives the id or throws when nobody is signed in. Callers inside a
// try treat that like a failed request.
QCoro::Task<QString> NoteWorkspaceViewModel::userId()
{
    const std::optional<backend::User> user = co_await ref().container().future(authStateProvider);
    if (!user)
        throw AppException(QStringLiteral("Nobody is signed in."));
    co_return user->id();
}

// Runs only with a note selected and a hook set. An error from the hook reaches the caller, which
// stops before it changes the selection.
QCoro::Task<void> NoteWorkspaceViewModel::saveOpenNote()
{
    if (current().selectedNoteIndex < 0 || !m_saveOpenContent)
        co_return;
    // A copy: the hook may be replaced while it runs.
    const SaveHook save = m_saveOpenContent;
    co_await save();
}

// ---- What the page shows ----

QCoro::Task<void> NoteWorkspaceViewModel::readNoteText(QString noteId)
{
    // An unknown note or one whose text is already there needs no fetch.
    const int index = current().noteIndexOf(noteId);
    if (index < 0 || current().notes[index].contentRead)
        co_return;
    const std::shared_ptr<NoteRepository> notes = ref().read(noteRepository);
    StoredNoteText text;
    try {
        text = co_await notes->fetchNoteText(noteId);
    } catch (...) {
        // The detail goes to the log once, where the caller's task ends.
        throw NoticedFailure(Notice::failure(noteTextUnreadText), std::current_exception());
    }
    update([&](NoteWorkspaceState &state) {
        const int now = state.noteIndexOf(noteId);
        // A save or a merge may have given the entry its text meanwhile: that one is as new.
        if (now < 0 || state.notes[now].contentRead)
            return;
        NoteModel &note = state.notes[now];
        // Title and updatedAt come along with the text, so the three belong to one stored version;
        // keepReadTexts() relies on that stamp.
        note.title = text.title;
        note.content = text.content;
        note.updatedAt = text.updatedAt;
        note.contentRead = true;
    });
}

QCoro::Task<void> NoteWorkspaceViewModel::selectNote(int index)
{
    const auto guard = keepAlive();
    // Counted up even for an invalid index, so an earlier selection gives way. If note A takes 1
    // and note B takes 2, A finds 1 unequal to 2 when its text arrives and stops.
    const quint64 choice = ++m_choices;
    if (index < 0 || index >= current().notes.size())
        co_return;
    const std::optional<QString> noteId = current().notes[index].id;
    if (noteId) {
        // Kept outside the handler, because saving needs a co_await and C++ does not allow one
        // there.
        std::exception_ptr unread;
        try {
            co_await readNoteText(*noteId);
        } catch (...) {
            unread = std::current_exception();
        }
        if (unread) {
            // The note does not open, but the user chose to leave the open one: its typing is
            // written, so that a failed save (the backend gone) is told as what it is.
            co_await saveOpenNote();
            std::rethrow_exception(unread);
        }
        // Chosen again while the text was read: the later choice decides what opens.
        if (choice != m_choices)
            co_return;
    }
    // Saved once the text is in, for the typing made while it was read. A failed save stops here:
    // the open note stays in the editor with its text.
    co_await saveOpenNote();
    update([&](NoteWorkspaceState &state) {
        // The list may have changed during the waits, so the id decides; a note without one can
        // only go by its index. If the note is gone or still has no text, the page stays as it is.
        const int now = noteId ? state.noteIndexOf(*noteId) : index;
        if (now < 0 || !state.notes[now].contentRead)
            return;
        state.selectedNoteIndex = now;
        state.selectedCanvasIndex = -1;
        state.isGraphView = false;
        state.showPdfViewer = false;
    });
}

// A listed note of the signed-in user goes straight to selectNote(). One that is unknown or
// someone else's is fetched first, then appended or replaced in place.
QCoro::Task<void> NoteWorkspaceViewModel::openNoteById(QString noteId)
{
    const auto guard = keepAlive();
    const int known = current().noteIndexOf(noteId);
    const std::optional<QString> owner =
        known >= 0 ? std::optional<QString>(current().notes[known].creatorId) : std::nullopt;
    // The user's own notes are kept up to date by the page's saves; another user's may have changed
    // (or stopped being shared) since it was read.
    bool readAgain = !owner;
    std::exception_ptr failure;
    try {
        if (!readAgain) {
            const QString user = co_await userId();
            readAgain = *owner != user;
        }
        if (readAgain) {
            const std::shared_ptr<NoteRepository> notes = ref().read(noteRepository);
            const NoteModel note = co_await notes->getNote(noteId);
            update([&](NoteWorkspaceState &state) {
                const int index = state.noteIndexOf(noteId);
                if (index < 0)
                    state.notes.append(note);
                else
                    state.notes[index] = note;
            });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A note whose fresh read failed leaves the list. If userId() failed for a listed note,
        // readAgain is still false and the note stays.
        if (readAgain)
            forgetNote(noteId);
        fail(QStringLiteral("Error opening note: "), failure);
    }
    co_await selectNote(current().noteIndexOf(noteId));
}

QCoro::Task<void> NoteWorkspaceViewModel::selectCanvas(int index)
{
    const auto guard = keepAlive();
    // Makes a note selection that is still reading its text give up instead of opening over this
    // choice.
    ++m_choices;
    const NoteWorkspaceState before = current();
    if (index == before.selectedCanvasIndex || index < 0 || index >= before.canvases.size())
        co_return;
    // The index may point elsewhere once the save is done, so the canvas is found again by its
    // key.
    const QString key = before.canvases[index].localKey;
    co_await saveOpenNote();
    update([&](NoteWorkspaceState &state) {
        const auto found = std::find_if(state.canvases.cbegin(), state.canvases.cend(),
                                        [&](const CanvasModel &canvas) { return canvas.localKey == key; });
        if (found == state.canvases.cend())
            return;
        state.selectedCanvasIndex = int(found - state.canvases.cbegin());
        state.selectedNoteIndex = -1;
        state.isGraphView = false;
        state.showPdfViewer = false;
    });
}

// A PDF whose status is not "completed" is ignored without a message. The selection is the id
// itself, so it needs no second lookup after the save.
QCoro::Task<void> NoteWorkspaceViewModel::selectPdf(QString pdfId)
{
    const auto guard = keepAlive();
    ++m_choices;
    const NoteWorkspaceState before = current();
    const int index = before.pdfIndexOf(pdfId);
    if (index < 0 ||
        before.pdfDocuments[index].value(QStringLiteral("status")).toString() != QStringLiteral("completed"))
        co_return;
    co_await saveOpenNote();
    update([&](NoteWorkspaceState &state) {
        state.selectedPdfId = pdfId;
        state.showPdfViewer = true;
        state.selectedNoteIndex = -1;
        state.selectedCanvasIndex = -1;
        state.isGraphView = false;
    });
}

// Turning the graph on clears the note selection, turning it off leaves it alone; canvas and PDF
// viewer close either way. The flag is flipped after the save, from its value at that time.
QCoro::Task<void> NoteWorkspaceViewModel::toggleGraphView()
{
    const auto guard = keepAlive();
    ++m_choices;
    co_await saveOpenNote();
    update([](NoteWorkspaceState &state) {
        state.isGraphView = !state.isGraphView;
        state.showPdfViewer = false;
        state.selectedCanvasIndex = -1;
        if (state.isGraphView)
            state.selectedNoteIndex = -1;
    });
}

void NoteWorkspaceViewModel::toggleCommentsPanel()
{
    update([](NoteWorkspaceState &state) { state.showCommentsPanel = !state.showCommentsPanel; });
}

void NoteWorkspaceViewModel::setChatPanelWidth(double width)
{
    const double clamped = std::clamp(width, minChatPanelWidth, maxChatPanelWidth);
    if (clamped == current().chatPanelWidth)
        return;
    update([clamped](NoteWorkspaceState &state) { state.chatPanelWidth = clamped; });
}

// Opening the panel marks the index stale, so the first search fetches the notes again and later
// ones reuse them.
void NoteWorkspaceViewModel::toggleSearch()
{
    update([](NoteWorkspaceState &state) { state.isSearching = !state.isSearching; });
    if (current().isSearching)
        m_searchIndexStale = true;
}

// With limits 250 and 400, a drag to 520 gives 400; going on to 530 gives 400 again and publishes
// nothing.
void NoteWorkspaceViewModel::setSidebarWidth(double width)
{
    const double clamped =
        std::clamp(width, NoteWorkspaceState::minSidebarWidth, NoteWorkspaceState::maxSidebarWidth);
    if (clamped == current().sidebarWidth)
        return;
    update([clamped](NoteWorkspaceState &state) { state.sidebarWidth = clamped; });
}

void NoteWorkspaceViewModel::setFolderExpanded(const QString &folderId, bool expanded)
{
    if (current().expandedFolders.contains(folderId) == expanded)
        return;
    update([&](NoteWorkspaceState &state) {
        if (expanded)
            state.expandedFolders.insert(folderId);
        else
            state.expandedFolders.remove(folderId);
    });
}

// An empty text clears the results and still counts as a new generation, so a search under way
// cannot fill them again.
QCoro::Task<void> NoteWorkspaceViewModel::searchNotes(QString text)
{
    const auto guard = keepAlive();
    const quint64 generation = ++m_searchGeneration;
    update([&](NoteWorkspaceState &state) {
        state.searchText = text;
        if (text.isEmpty())
            state.searchResults.clear();
    });
    if (text.isEmpty())
        co_return;
    if (m_searchIndexStale) {
        try {
            const std::shared_ptr<NoteRepository> notes = ref().read(noteRepository);
            const QString user = co_await userId();
            QList<NoteModel> readable = co_await notes->fetchAllAccessibleNotes(user);
            // Stored before the generation check below, so even an overtaken search leaves a
            // filled index for the next one.
            m_searchIndex.reset(std::move(readable));
            m_searchIndexStale = false;
        } catch (...) {
            // The panel keeps its last results; the caller tells the user why they did not change.
            printWarning(QStringLiteral("Error searching notes: ") + errorText(std::current_exception()));
            throw;
        }
    }
    // A later keystroke decides what is shown, whatever order the reads finish in.
    if (generation != m_searchGeneration)
        co_return;
    QList<NoteModel> found = m_searchIndex.match(text);
    update([&](NoteWorkspaceState &state) { state.searchResults = std::move(found); });
}

QCoro::Task<void> NoteWorkspaceViewModel::reloadFolders()
{
    const std::shared_ptr<NoteRepository> notes = ref().read(noteRepository);
    const QString user = co_await userId();
    QList<FolderModel> folders = co_await notes->fetchMyFolders(user);
    update([&](NoteWorkspaceState &state) { state.folders = std::move(folders); });
}

QCoro::Task<void> NoteWorkspaceViewModel::reloadCanvases()
{
    const CanvasListReader canvases(ref().container());
    const QString user = co_await userId();
    QList<CanvasModel> loaded = co_await canvases.fetchMyCanvases(user);
    update([&](NoteWorkspaceState &state) {
        // Key and id are copied out first, because `shown` points into the list replaced below;
        // afterwards it serves only as a yes or no.
        const CanvasModel *shown = state.selectedCanvas();
        const QString shownKey = shown ? shown->localKey : QString();
        const std::optional<QString> shownId = shown ? shown->id : std::nullopt;
        // Canvases whose row is still being made are not stored yet: they stay.
        for (const CanvasModel &canvas : std::as_const(state.canvases))
            if (!canvas.id)
                loaded.append(canvas);
        state.canvases = std::move(loaded);
        state.selectedCanvasIndex = -1;
        // The id finds a stored canvas even if the read gave it another localKey; the key finds
        // one that has no id yet. Without a match the selection stays -1.
        for (int i = 0; shown && i < state.canvases.size(); ++i)
            if ((shownId && state.canvases[i].id == shownId) || state.canvases[i].localKey == shownKey)
                state.selectedCanvasIndex = i;
    });
}

// The selected id is left as it is; if its row is gone, selectedPdf() returns none.
QCoro::Task<void> NoteWorkspaceViewModel::reloadPdfs()
{
    const PdfLibraryReader pdfs(ref().container());
    const QString user = co_await userId();
    QList<QJsonObject> rows = co_await pdfs.getUserPdfs(user);
    update([&](NoteWorkspaceState &state) { state.pdfDocuments = std::move(rows); });
}

const NotifierProvider<NoteWorkspaceViewModel> noteWorkspaceProvider;

} // namespace hl

#include "moc_note_workspace_view_model.cpp"
