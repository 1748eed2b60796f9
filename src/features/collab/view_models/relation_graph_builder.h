#pragma once

#include "features/canvas/models/canvas_model.h"
#include "features/collab/models/graph_data.h"
#include "features/collab/view_models/graph_filter.h"
#include "features/notes/models/note_model.h"
#include "features/notes/models/note_relation_model.h"

#include <QJsonObject>
#include <QList>

namespace hl {

// Turns the workspace's notes, canvases, PDF rows and the user's links into the vertices and edges the
// relation graph draws, through a filter. Pure: the same input gives the same graph.
//
// Vertices come in list order (notes, then canvases, then PDFs), one per item id; an item whose id was
// already taken by an earlier one is left out. An edge is drawn when its source note and its end are
// both shown; a link whose source is no known note is printed and skipped.
class RelationGraphBuilder
{
public:
    RelationGraphBuilder(QList<NoteModel> notes, QList<CanvasModel> canvases, QList<QJsonObject> pdfs);

    GraphData build(const QList<NoteRelationModel> &relations, const GraphFilter &filter) const;

    // The creation time as the hover card shows it: local time, minutes, or "Unknown".
    static QString createdAtText(const QDateTime &time);
    static QString createdAtText(const QJsonObject &pdfRow);

private:
    QList<NoteModel> m_notes;
    QList<CanvasModel> m_canvases;
    QList<QJsonObject> m_pdfs;
};

} // namespace hl
