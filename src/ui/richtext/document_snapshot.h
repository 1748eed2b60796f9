#pragma once

#include "document/note_document.h"
#include "ui/richtext/carried_operations.h"
#include "ui/richtext/line_runs.h"

#include <QList>

#include <memory>
#include <optional>

namespace hl::richtext {

// The note document an editor held at one moment, kept as its lines. Taking one costs a walk over
// the lines, each read once and kept until it changes; putting the note document together, the part
// that grows with the note, is document(), which any thread may call.
class DocumentSnapshot
{
public:
    DocumentSnapshot(QList<std::shared_ptr<const LineRuns>> lines,
                     QList<CarriedOperations::Anchored> carried);
    // A note document already whole (one still loading, say).
    explicit DocumentSnapshot(document::NoteDocument whole);

    // In normalised form: neighbouring runs of equal attributes merged, every line ending with its
    // "\n" and its attributes, embeds as their operations, and the carried elements back at their
    // positions.
    document::NoteDocument document() const;

private:
    QList<std::shared_ptr<const LineRuns>> m_lines;
    QList<CarriedOperations::Anchored> m_carried;
    std::optional<document::NoteDocument> m_whole;
};

} // namespace hl::richtext
