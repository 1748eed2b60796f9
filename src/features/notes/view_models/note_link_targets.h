#pragma once

#include "document/embed.h"
#include "features/notes/models/note_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace hl {

// What a link embed points at: a note, a canvas or a PDF document.
enum class NoteLinkKind {
    Note,
    Canvas,
    Pdf,
};

// A link's target as the picker and the taps see it: its row id and the name the link carries (a
// note's or canvas's title, a PDF's file name).
struct NoteLinkTarget
{
    QString id;
    QString name;
};

// The embed a link to a target of this kind holds.
document::Embed noteLinkEmbed(NoteLinkKind kind, const QString &name);

// The first target whose name equals `name` when both are lower-cased.
std::optional<NoteLinkTarget> findLinkTargetByName(const QList<NoteLinkTarget> &targets, const QString &name);
// The first note whose title equals `title` when both are lower-cased.
std::optional<NoteModel> findNoteByLowerTitle(const QList<NoteModel> &notes, const QString &title);

// Where the "@" picker opens for a caret at `caret` in `plainText` (one character per position): the
// caret itself when the character before it is "@" and it is not the note's first character.
std::optional<int> linkPickerOffset(const QString &plainText, int caret);

} // namespace hl
