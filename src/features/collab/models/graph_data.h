#pragma once

#include <QList>
#include <QString>

namespace hl {

// One item drawn in the relation graph. Vertices are keyed by the item's row id, so two items with one
// title stay two vertices.
struct GraphVertex
{
    QString id;
    // "note", "canvas" or "pdf".
    QString type;
    QString title;
    // Local time, "yyyy-MM-dd HH:mm", or "Unknown".
    QString createdAt;

    friend bool operator==(const GraphVertex &, const GraphVertex &) = default;
};

// A link from a note to a note, canvas or PDF, by vertex ids.
struct GraphEdge
{
    QString srcId;
    QString dstId;
    // "note_to_note", "note_to_canvas" or "note_to_pdf".
    QString edgeName;

    friend bool operator==(const GraphEdge &, const GraphEdge &) = default;
};

struct GraphData
{
    QList<GraphVertex> vertices;
    QList<GraphEdge> edges;
};

} // namespace hl
