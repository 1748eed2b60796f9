/*
 * Rebuilds the operation list in one pass, joining each text onto the last kept operation where it
 * can, then closes the list with a line break if needed.
 */
#include "document/normalized_document.h"

namespace hl::document {

NoteDocument normalized(const NoteDocument &document)
{
    QList<DeltaOperation> operations;
    const auto appendText = [&operations](const QString &text, const QJsonObject &attributes) {
        // The comparison is with the last kept operation, so texts parted only by an empty one
        // still merge, while an embed between them keeps them apart.
        if (!operations.isEmpty() && operations.back().isText() &&
            operations.back().attributes() == attributes) {
            operations.back() = DeltaOperation::text(operations.back().insertText() + text, attributes);
            return;
        }
        operations.append(DeltaOperation::text(text, attributes));
    };

    bool endsWithLineBreak = false;
    for (const DeltaOperation &operation : document.operations()) {
        if (operation.isText()) {
            if (operation.insertText().isEmpty())
                continue;
            appendText(operation.insertText(), operation.attributes());
            endsWithLineBreak = operation.insertText().endsWith(u'\n');
            continue;
        }
        // Other non-text elements leave the flag alone: after "a\n" and such an element no break
        // is added. An empty document does get one.
        if (operation.isEmbed())
            endsWithLineBreak = false;
        operations.append(operation);
    }
    if (!endsWithLineBreak)
        appendText(QStringLiteral("\n"), {});
    return NoteDocument(std::move(operations));
}

} // namespace hl::document
