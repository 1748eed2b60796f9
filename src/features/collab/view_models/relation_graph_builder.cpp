/*
 * Builds the graph in two passes over one GraphAssembly: first the items that pass the filter
 * become vertices, then the links are checked against those vertices and become edges. The order
 * matters, because an edge is accepted by looking up both of its ends among the ids already added.
 * The ids of all notes are collected separately, so that a link from a filtered-out note is
 * skipped quietly while one from an unknown note is reported.
 */
#include "features/collab/view_models/relation_graph_builder.h"

#include "base/log/console.h"
#include "features/collab/view_models/note_text_search.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace hl {

namespace {

const QString noteType = QStringLiteral("note");
const QString canvasType = QStringLiteral("canvas");
const QString pdfType = QStringLiteral("pdf");

QString pdfId(const QJsonObject &row)
{
    return row.value(QStringLiteral("id")).toString();
}

QString pdfFileName(const QJsonObject &row)
{
    return row.value(QStringLiteral("file_name")).toString();
}

bool passes(const QString &name, const QString &search)
{
    return search.isEmpty() || name.contains(search, Qt::CaseInsensitive);
}

class GraphAssembly
{
public:
    GraphData data;

    void addVertex(GraphVertex vertex)
    {
        // The first item with an id wins across all kinds: a canvas sharing a shown note's id is
        // dropped, and the id keeps the type "note".
        if (vertex.id.isEmpty() || m_types.contains(vertex.id))
            return;
        // The id and type are copied into the map before the vertex is moved from.
        m_types.insert(vertex.id, vertex.type);
        data.vertices.append(std::move(vertex));
    }

    bool shows(const QString &id) const { return m_types.contains(id); }
    QString typeOf(const QString &id) const { return m_types.value(id); }

private:
    QHash<QString, QString> m_types;
};

} // namespace

RelationGraphBuilder::RelationGraphBuilder(QList<NoteModel> notes, QList<CanvasModel> canvases,
                                           QList<QJsonObject> pdfs)
    : m_notes(std::move(notes)), m_canvases(std::move(canvases)), m_pdfs(std::move(pdfs))
{
}

GraphData RelationGraphBuilder::build(const QList<NoteRelationModel> &relations,
                                      const GraphFilter &filter) const
{
    const QString &search = filter.searchText;
    GraphAssembly graph;
    QSet<QString> noteIds;
    for (const NoteModel &note : m_notes) {
        if (!note.id)
            continue;
        // Recorded before the filter is applied; otherwise a note hidden by the search would be
        // reported below as missing.
        noteIds.insert(*note.id);
        if (filter.notes && (search.isEmpty() || noteMatchesText(note, search)))
            graph.addVertex({*note.id, noteType, note.title, createdAtText(note.createdAt)});
    }
    if (filter.canvases)
        for (const CanvasModel &canvas : m_canvases)
            if (canvas.id && passes(canvas.title, search))
                graph.addVertex({*canvas.id, canvasType, canvas.title, createdAtText(canvas.createdAt)});
    if (filter.pdfs)
        for (const QJsonObject &row : m_pdfs) {
            const QJsonValue fileName = row.value(QStringLiteral("file_name"));
            // A row without a file name passes no search.
            if (!search.isEmpty() && !fileName.isString())
                continue;
            // With no search, a row lacking a file name is still added, under an empty name.
            if (passes(pdfFileName(row), search))
                graph.addVertex({pdfId(row), pdfType, pdfFileName(row), createdAtText(row)});
        }

    for (const NoteRelationModel &relation : relations) {
        // Links with neither end on screen leave here without a warning, so an unknown source is
        // printed only when at least one of the two ids is shown.
        if (!graph.shows(relation.sourceNoteId) && !graph.shows(relation.targetNoteId))
            continue;
        if (!noteIds.contains(relation.sourceNoteId)) {
            printWarning(QStringLiteral("Relation processing error: ") +
                         QStringLiteral("no note with the source id ") + relation.sourceNoteId);
            continue;
        }
        if (!graph.shows(relation.sourceNoteId) || !graph.shows(relation.targetNoteId))
            continue;
        // A known note can be hidden while a canvas or PDF with the same id is shown. The id then
        // stands for that other item, and no edge may start from it.
        if (graph.typeOf(relation.sourceNoteId) != noteType)
            continue;
        const QString endType = graph.typeOf(relation.targetNoteId);
        // The edge type is built from the end's type: a link from a note to a PDF gets
        // "note_to_pdf".
        graph.data.edges.append(
            {relation.sourceNoteId, relation.targetNoteId, QStringLiteral("note_to_") + endType});
    }
    return graph.data;
}

QString RelationGraphBuilder::createdAtText(const QDateTime &time)
{
    if (!time.isValid())
        return QStringLiteral("Unknown");
    // The date may shift with the zone: 23:30 UTC reads 08:30 of the next day at UTC+9.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString RelationGraphBuilder::createdAtText(const QJsonObject &pdfRow)
{
    // A missing, non-string or unparsable value gives an invalid time, which the other overload
    // turns into "Unknown". A time written without an offset is taken as local.
    return createdAtText(
        QDateTime::fromString(pdfRow.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs));
}

} // namespace hl
