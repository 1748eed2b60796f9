#pragma once

#include "base/async/exit_saves.h"
#include "base/state/subscription.h"
#include "features/canvas/models/canvas_model.h"
#include "features/canvas/views/drawing_view.h"
#include "features/notes/models/note_model.h"
#include "features/notes/view_models/note_read_only_rule.h"
#include "router/router.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class QHBoxLayout;
class QTimer;
class QVariantAnimation;

namespace hl {

class NoteEditorPane;
class NoteEditorSession;
class NotePagePanels;
class NoteForkStates;
class NoteRecoveryBar;
class PendingWrites;
class NoteSidebar;
struct NoteWorkspaceState;
class NoteWorkspaceViewModel;
class DragHandle;
class PressOutsideWatcher;
class ProviderContainer;

// The "/notes" page: the sidebar with the folder tree, the divider, and the main area showing, in this
// order of precedence, the relation graph, the open canvas, the shown PDF, the open note, or the help
// card; the AI chat panel beside it when asked for; the note search sliding in over it all. Until the
// lists are read the main area shows the loading indicator, or, when that read failed, says so with
// "다시 시도". The chat panel, the search, the graph, the empty page's notice and the open note's
// dialogs come from `panels`.
class NoteScreen : public QWidget
{
    Q_OBJECT
public:
    // Builds the main area's content for an open note.
    using NoteContentFactory = std::function<QWidget *(const NoteModel &note, QWidget *parent)>;

    static constexpr int searchSlideMs = 200;
    // How long the main area stays empty after a drawing was released, before the next canvas or
    // anything else is shown: the old web view is gone before a new one starts.
    static constexpr std::chrono::milliseconds canvasSwitchGap{300};
    static constexpr std::chrono::milliseconds drawingTransitionGap{50};
    static const QString missingPdfText;
    // The message bar when a search of the notes, or a note it found, cannot be read.
    static const QString noteSearchFailedText;
    static const QString noteOpenFailedText;
    // Lead of the message bar when a drawing left for another item could not hand over its scene.
    static const QString drawingNotReleasedText;
    // Said when another user's note open here was made private or deleted, and so left the page.
    static const QString sharedNoteWithdrawnText;

    NoteScreen(ProviderContainer &providers, std::shared_ptr<const NotePagePanels> panels,
               QWidget *parent = nullptr);
    ~NoteScreen() override;

    // An open note gets an editor pane worked by the page's editing session. A canvas gets the drawing
    // screen made by drawingViewFactoryProvider.
    void setNoteContentFactory(NoteContentFactory factory);

    NoteSidebar *sidebar() const { return m_sidebar; }
    DragHandle *divider() const { return m_divider; }
    // What the main area shows now: "graph", "canvas:…", "pdf:…", "note:…" or "empty".
    QString contentKey() const { return m_contentKey; }
    QWidget *content() const { return m_content; }
    // The note search, once it was first opened.
    QWidget *searchPanel() const { return m_search; }
    // The AI chat side panel and its divider, beside whatever the main area shows; none while hidden.
    QWidget *chatPanel() const { return m_chat; }
    DragHandle *chatPanelDivider() const;
    // The pane of the open note, when the main area shows one.
    NoteEditorPane *notePane() const;
    // The session that loads and saves the open note; none before the first note opened.
    NoteEditorSession *editorSession() const { return m_session; }
    NoteRecoveryBar *recoveryBar() const { return m_recoveryBar; }
    // The drawing screen of the shown canvas; none while no canvas is shown or none could be made.
    DrawingView *drawing() const { return m_drawing; }

    // Before the app quits: the shown drawing and the open note store what they hold, and the writes
    // started before are waited for. True when nothing is left unsaved.
    QCoro::Task<bool> saveBeforeExit();
    // Saves the open note whenever `router` leaves `route`, the one this page is shown for, for as
    // long as the page lives.
    void saveBeforeLeaving(Router &router, const Route &route);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    // The main area before the lists are read: loading, or the failed read with its retry.
    void renderUnread(bool failed, NoteWorkspaceViewModel *vm);
    // True when the main area was built anew for `key`.
    bool showContent(const QString &key, const std::function<QWidget *(QWidget *)> &build);
    void renderChatPanel(const NoteWorkspaceState &state);
    void renderSearch(bool open);
    void placeSearch();
    QString currentUserId() const;

    // ---- The open note (note_screen_editing.cpp) ----
    // The session for the signed-in user, made afresh when another user signed in.
    NoteEditorSession &session();
    QWidget *makeNotePane(const NoteModel &note, QWidget *host);
    void wireNotePane(NoteEditorPane &pane);
    // The pane went into fork mode: the session opens the note again as a fork.
    void followForkMode(NoteEditorPane &pane);
    // Called before the main area shows something else.
    void leaveNotePane();
    void dropFilesOnNote(const QList<QUrl> &urls);
    void openLinkPicker();
    QCoro::Task<void> followNoteLink(QString name);
    QCoro::Task<void> followCanvasLink(QString name);
    QCoro::Task<void> followPdfLink(QString name);
    // The pane changed its note (published, liked): the workspace's copy and the editing session take
    // it, with the text the session last loaded or saved.
    void takePaneNote(const NoteModel &note);
    // The pane read its note again after a merge: the workspace's copy and the session take its text.
    void takeReloadedNote(const NoteModel &note);
    // Another user's shared note open in `pane` follows its row while it is shown.
    void followSharedNote(NoteEditorPane &pane, const NoteModel &note);
    void takeSharedRow(NoteEditorPane &pane, const NoteModel &row);
    // The open shared note can no longer be read: it leaves the page, and the user is told.
    void withdrawSharedNote(const QString &noteId);
    void showRecoveryOffer();
    void hideRecoveryOffer();
    void placeRecoveryBar();

    // ---- The open canvas (note_screen_canvas.cpp) ----
    QWidget *makeDrawing(const CanvasModel &canvas, QWidget *host);
    // Called when the main area is to show `nextKey` while a canvas is shown: true when the drawing
    // is being released first (render() runs again once it is). A canvas being deleted is not saved.
    bool releaseDrawingFor(const QString &nextKey);
    // Saves the drawing, cleans its page up, empties the main area and waits `gap`.
    QCoro::Task<void> releaseDrawing(std::chrono::milliseconds gap);
    void clearContent();

    ProviderContainer &m_providers;
    std::shared_ptr<const NotePagePanels> m_panels;
    NoteSidebar *m_sidebar;
    DragHandle *m_divider;
    QWidget *m_main;
    QHBoxLayout *m_mainLayout;
    QPointer<QWidget> m_content;
    QString m_contentKey;
    QPointer<QWidget> m_chat;
    QPointer<DragHandle> m_chatDivider;
    QPointer<QWidget> m_search;
    // Where the keyboard was when the search opened; it goes back there when the search closes.
    QPointer<QWidget> m_focusBeforeSearch;
    // The page's lists when the graph last fetched its notes, to fetch again only for new ones.
    QList<NoteModel> m_graphNotes;
    QList<CanvasModel> m_graphCanvases;
    QList<QJsonObject> m_graphPdfs;
    // The results the panel shows, to hand it only new ones.
    QList<NoteModel> m_shownResults;
    QVariantAnimation *m_slide;
    bool m_searchShown = false;
    // Closes the open search on a press elsewhere on the page.
    PressOutsideWatcher *m_searchAway;
    NoteContentFactory m_noteFactory;
    // Fork modes live as long as the page, across the panes of the notes it opens.
    std::shared_ptr<NoteForkStates> m_forkStates;
    NoteEditorSession *m_session = nullptr;
    QString m_sessionUserId;
    QPointer<NoteEditorPane> m_pane;
    // How the next note reaches the editor: a link, a search result or a graph item set Link.
    NoteOpening m_nextOpening = NoteOpening::Sidebar;
    // How the open note was opened, and whether as a fork.
    NoteOpening m_openedAs = NoteOpening::Sidebar;
    bool m_openedAsFork = false;
    // The pane's action column stays as the last pane left it.
    bool m_buttonsExpanded = false;
    NoteRecoveryBar *m_recoveryBar;
    QPointer<DrawingView> m_drawing;
    // The canvas the drawing screen works on, shared with it.
    std::shared_ptr<CanvasModel> m_drawnCanvas;
    // Whether the shown drawing's reports are still saved; false once its canvas is being deleted.
    std::shared_ptr<bool> m_drawingReports;
    bool m_releasingDrawing = false;
    QTimer *m_drawingGap;
    // The drawings' writes, which quitting waits for.
    PendingWrites *m_canvasWrites;
    ExitSaves::Registration m_exitSave;
    Router::ExitHookRegistration m_routeExit;
    Subscription m_watch;
};

} // namespace hl
