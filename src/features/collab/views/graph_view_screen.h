#pragma once

#include "base/state/subscription.h"
#include "features/canvas/models/canvas_model.h"
#include "features/collab/view_models/graph_filter.h"
#include "features/notes/models/note_model.h"
#include "features/notes/models/note_relation_model.h"

#include <QJsonObject>
#include <QList>
#include <QPropertyAnimation>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace hl {

class ActivitySpinner;
class GraphFilterPanel;
class ProviderContainer;
class RelationGraphView;

// The user's notes, canvases and PDFs as a force-directed graph, with an edge for every link the user
// made from a note. Vertices are items (by id, so two notes of one title are two vertices); tapping
// one asks the host to open it. The filter panel slides in from the right to hide kinds of items or
// narrow them by text. The lists come from the host; the links follow the backend live.
class GraphViewScreen : public QWidget
{
    Q_OBJECT
public:
    // Asks the host to open the item: its id and "note", "canvas" or "pdf".
    using OnItemTap = std::function<QCoro::Task<void>(QString id, QString kind)>;
    static constexpr int slideMs = 300;

    GraphViewScreen(ProviderContainer &providers, QList<NoteModel> notes, QList<CanvasModel> canvases,
                    QList<QJsonObject> pdfs, OnItemTap onItemTap, QWidget *parent = nullptr);

    // New lists from the host; the graph is built again, known vertices keep their places.
    void setItems(QList<NoteModel> notes, QList<CanvasModel> canvases, QList<QJsonObject> pdfs);

    RelationGraphView *graphView() const { return m_graph; }
    GraphFilterPanel *filterPanel() const { return m_panel; }
    QToolButton *filterButton() const { return m_tune; }
    bool filtersOpen() const { return m_filtersOpen; }
    QString errorText() const;

    void _toggleFilters();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followSignedInUser();
    void render();
    void _buildGraphView();
    void placePanel();
    void tap(QString id, QString kind);

    ProviderContainer &m_providers;
    QList<NoteModel> m_notes;
    QList<CanvasModel> m_canvases;
    QList<QJsonObject> m_pdfs;
    OnItemTap m_onItemTap;
    QString m_userId;
    Subscription m_auth;
    Subscription m_relations;
    GraphFilter m_filter;
    bool m_filtersOpen = false;
    QStackedWidget *m_states;
    ActivitySpinner *m_spinner;
    QLabel *m_error;
    QWidget *m_body;
    RelationGraphView *m_graph;
    GraphFilterPanel *m_panel;
    QToolButton *m_tune;
    QPropertyAnimation m_slide;
};

} // namespace hl
