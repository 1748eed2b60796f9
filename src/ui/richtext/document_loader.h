#pragma once

#include "document/note_document.h"
#include "ui/richtext/carried_operations.h"

#include <memory>
#include <optional>

class QTextDocument;

namespace hl::richtext {

class DocumentStyle;
class LineCache;

// Replaces the content of `target` by `document`: one block per line, the line break's attributes
// on the block, each run and embed in its derived format. Returns the elements that take no
// position, anchored where they stood. Undo history is not touched; the caller decides.
CarriedOperations loadDocument(QTextDocument &target, const document::NoteDocument &document,
                               const DocumentStyle &style);

// A text document of its own for `document`, with undo history from here on. Uses nothing but its
// arguments, so a worker thread can build one while the GUI thread shows something else.
struct LoadedDocument
{
    std::unique_ptr<QTextDocument> text;
    CarriedOperations carried;
    // Its lines already read, when a worker had the time to (owned by `text`).
    LineCache *lines = nullptr;
};
LoadedDocument buildDocument(const document::NoteDocument &document, const DocumentStyle &style);

// The first whole lines of `document`: at most `lines` of them, and none after the one in which
// `characters` positions are passed. Nothing when the whole document is that short.
std::optional<document::NoteDocument> leadingLines(const document::NoteDocument &document, int lines,
                                                   qsizetype characters);

} // namespace hl::richtext
