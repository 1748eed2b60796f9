#pragma once

#include "document/delta_operation.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class QTextBlock;
class QTextFragment;

namespace hl::richtext {

// One line of the text layer as the note document has it: its runs of text and its embeds, then
// the attributes of the "\n" that ends it. Read once and never changed afterwards, so that a
// snapshot can hold it on another thread while the line is edited here.
struct LineRuns
{
    struct Run
    {
        // The run's text; empty for an embed.
        QString text;
        QJsonObject attributes;
        // An embed's operation, as it was read (shared by the embeds of one format).
        std::shared_ptr<const document::DeltaOperation> embed;
    };

    QList<Run> runs;
    QJsonObject lineAttributes;
    // Positions the line takes, its "\n" included.
    int length = 0;
};

// Reads the lines of one text document, which is never cleared (clearing renumbers its formats).
// What each of the document's formats means is looked at once: a long document has few formats and
// many runs.
class LineReader
{
public:
    std::shared_ptr<const LineRuns> read(const QTextBlock &block);

private:
    struct FormatMeaning
    {
        enum class Kind { Text, Embed, Literal } kind = Kind::Text;
        QJsonObject attributes;
        std::shared_ptr<const document::DeltaOperation> embed;
        QChar literal;
    };

    const FormatMeaning &meaningOf(const QTextFragment &fragment);
    const QJsonObject &lineAttributesOf(const QTextBlock &block);

    QHash<int, FormatMeaning> m_characters;
    QHash<int, QJsonObject> m_lines;
};

} // namespace hl::richtext
