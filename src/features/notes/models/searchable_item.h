#pragma once

#include <QJsonObject>
#include <QString>

namespace hl {

struct CanvasModel;
struct NoteModel;

// One entry of the "@" item picker: something a note can link to.
struct SearchableItem
{
    // The note's, canvas's or PDF row's id.
    QString id;
    // The shown and linked name: a note's or canvas's title, a PDF's file name.
    QString fileName;
    // "note", "canvas" or "pdf".
    QString type;

    // Each throws AppException for an item without its id (or, for a PDF row, a text "id" and
    // "file_name"): an entry the picker could not link.
    static SearchableItem fromNote(const NoteModel &note);
    static SearchableItem fromCanvas(const CanvasModel &canvas);
    static SearchableItem fromPdf(const QJsonObject &row);

    friend bool operator==(const SearchableItem &, const SearchableItem &) = default;
};

} // namespace hl
