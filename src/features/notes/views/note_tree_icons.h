#pragma once

#include <QColor>
#include <QIcon>

namespace hl {

// The line icons of the notes sidebar, drawn as vectors in one colour.
enum class NoteTreeIcon { Folder, Note, NoteAdd, Canvas, Pen, Pdf, Search, Chat, Graph, More, Edit, Delete };

QIcon noteTreeIcon(NoteTreeIcon icon, const QColor &colour);

} // namespace hl
