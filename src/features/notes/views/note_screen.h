#pragma once

#include "base/state/subscription.h"
#include "features/canvas/models/canvas_model.h"
#include "features/collab/views/note_chat_panel.h"
#include "features/collab/views/search_note_widget.h"
#include "features/notes/models/note_model.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVariantAnimation;

namespace hl {

class GraphViewScreen;
class NoteSidebar;
class ProviderContainer;
class SidebarDivider;

// The "/notes" page: the sidebar with the folder tree, the divider, and the main area showing, in this
// order of precedence, the relation graph, the open canvas, the shown PDF, the open note, or the help
// card; the AI chat panel beside it when asked for; the note search sliding in over it all.
class NoteScreen : public QWidget
{
    Q_OBJECT
public:
    // Builds the main area's content for an open note or canvas.
    using NoteContentFactory = std::function<QWidget *(const NoteModel &note, QWidget *parent)>;
    using CanvasContentFactory = std::function<QWidget *(const CanvasModel &canvas, QWidget *parent)>;

    static constexpr int searchSlideMs = 200;
    static const QString missingPdfText;

    explicit NoteScreen(QWidget *parent = nullptr);
    ~NoteScreen() override;

    // Until the editor pane and the drawing screen are given, the main area shows a plain placeholder.
    void setNoteContentFactory(NoteContentFactory factory);
    void setCanvasContentFactory(CanvasContentFactory factory);

    NoteSidebar *sidebar() const { return m_sidebar; }
    SidebarDivider *divider() const { return m_divider; }
    // What the main area shows now: "graph", "canvas:…", "pdf:…", "note:…" or "empty".
    QString contentKey() const { return m_contentKey; }
    QWidget *content() const { return m_content; }
    SearchNoteWidget *searchPanel() const { return m_search; }
    NoteChatPanel *chatPanel() const { return m_chat; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void showContent(const QString &key, const std::function<QWidget *(QWidget *)> &build);
    void renderSearch(bool open);
    void placeSearch();
    QString currentUserId() const;

    ProviderContainer &m_providers;
    NoteSidebar *m_sidebar;
    SidebarDivider *m_divider;
    QWidget *m_main;
    QHBoxLayout *m_mainLayout;
    QPointer<QWidget> m_content;
    QString m_contentKey;
    QPointer<NoteChatPanel> m_chat;
    QPointer<SearchNoteWidget> m_search;
    // The lists the graph shows, to hand it only new ones.
    QList<NoteModel> m_graphNotes;
    QList<CanvasModel> m_graphCanvases;
    QList<QJsonObject> m_graphPdfs;
    // The results the panel shows, to hand it only new ones.
    QList<NoteModel> m_shownResults;
    QVariantAnimation *m_slide;
    bool m_searchShown = false;
    NoteContentFactory m_noteFactory;
    CanvasContentFactory m_canvasFactory;
    Subscription m_watch;
};

} // namespace hl
