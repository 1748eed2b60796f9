/*
 * Walks the operations once, gathering runs in a current line and closing that line at each '\n',
 * so one operation can feed several lines and one line can draw on several operations.
 */
#include "document/line_splitter.h"

namespace hl::document {

QList<DocumentLine> splitLines(const NoteDocument &document)
{
    QList<DocumentLine> lines;
    DocumentLine current;
    for (const DeltaOperation &operation : document.operations()) {
        if (operation.isEmbed()) {
            current.runs.append({{}, operation.insertEmbed(), true, operation.attributes()});
            continue;
        }
        if (!operation.isText())
            continue;
        const QString text = operation.insertText();
        qsizetype start = 0;
        for (qsizetype lineBreak = text.indexOf(u'\n'); lineBreak >= 0;
             start = lineBreak + 1, lineBreak = text.indexOf(u'\n', start)) {
            if (lineBreak > start)
                current.runs.append(
                    {text.sliced(start, lineBreak - start), {}, false, operation.attributes()});
            // Block attributes come from the operation that holds the line break, whatever the
            // runs before it carry. If one text "a\nb\n" has header 1, both lines get it.
            current.attributes = operation.attributes();
            lines.append(std::move(current));
            // The move leaves the line's content unspecified, so it is reset before the next run
            // is added.
            current = {};
        }
        if (start < text.size())
            current.runs.append({text.sliced(start), {}, false, operation.attributes()});
    }
    if (!current.runs.isEmpty())
        lines.append(std::move(current));
    return lines;
}

} // namespace hl::document
