#pragma once

#include "document/note_document.h"
#include "ui/richtext/carried_operations.h"

#include <QString>

class QTextDocument;

namespace hl::richtext {

// The note document a QTextDocument holds, in normalised form: neighbouring runs of equal attributes
// merged, every line ending with its "\n" and its attributes, embeds as their operations, and the
// carried elements back at their positions.
document::NoteDocument readDocument(const QTextDocument &source, const CarriedOperations &carried);

// Its plain text: one character per position, every embed U+FFFC, every line ending with "\n".
QString plainText(const QTextDocument &source);

} // namespace hl::richtext
