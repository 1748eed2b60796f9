/*
 * Turns a text block into runs of text and embeds plus the attributes of its line break. Each
 * fragment's format is translated once and remembered by its index in the document, so later
 * fragments with that index need only a hash lookup. A reader must therefore serve a single
 * document, since another would use the same indexes for other formats. The result is handed out
 * as shared and const, so holders can keep it while the reader goes on.
 */
#include "ui/richtext/line_runs.h"

#include "ui/richtext/format_properties.h"

#include <QTextBlock>
#include <QTextDocument>

namespace hl::richtext {

namespace {

// Expects "insert" to be an object with at least one key: the first key names the embed's type and
// its value is the data. {"insert": {"image": "a.png"}} gives Embed("image", "a.png").
document::DeltaOperation embedOperation(const QJsonObject &operation)
{
    const QJsonObject insert = operation.value(QStringLiteral("insert")).toObject();
    const QJsonValue attributes = operation.value(QStringLiteral("attributes"));
    return document::DeltaOperation::read(
        operation, document::DeltaOperation::Kind::Embed, {},
        document::Embed(insert.constBegin().key(), insert.constBegin().value()),
        attributes.isObject() ? attributes.toObject() : QJsonObject());
}

} // namespace

// The reference points into the hash and may dangle after a later insertion, so read() finishes
// with one fragment's meaning before asking for the next.
const LineReader::FormatMeaning &LineReader::meaningOf(const QTextFragment &fragment)
{
    const int formatIndex = fragment.charFormatIndex();
    auto found = m_characters.constFind(formatIndex);
    if (found != m_characters.constEnd())
        return *found;
    const QTextCharFormat format = fragment.charFormat();
    FormatMeaning meaning;
    if (format.objectType() == EmbedObject) {
        meaning.kind = FormatMeaning::Kind::Embed;
        meaning.embed = std::make_shared<const document::DeltaOperation>(
            embedOperation(format.property(EmbedOperationProperty).toJsonObject()));
    } else {
        if (format.objectType() == LiteralCharacterObject) {
            meaning.kind = FormatMeaning::Kind::Literal;
            // The real character is kept in the format, not in the block's text, so read() takes
            // it from here and repeats it for the fragment's length: a length of 3 gives three
            // copies.
            meaning.literal = QChar(char16_t(format.intProperty(LiteralCharacterProperty)));
        }
        meaning.attributes = format.property(InlineAttributesProperty).toJsonObject();
    }
    return *m_characters.insert(formatIndex, meaning);
}

const QJsonObject &LineReader::lineAttributesOf(const QTextBlock &block)
{
    const int index = block.blockFormatIndex();
    auto found = m_lines.constFind(index);
    if (found != m_lines.constEnd())
        return *found;
    return *m_lines.insert(index, block.blockFormat().property(LineAttributesProperty).toJsonObject());
}

std::shared_ptr<const LineRuns> LineReader::read(const QTextBlock &block)
{
    auto line = std::make_shared<LineRuns>();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int length = fragment.length();
        line->length += length;
        const FormatMeaning &meaning = meaningOf(fragment);
        if (meaning.kind == FormatMeaning::Kind::Embed) {
            // Neighbouring embeds with the same format arrive as one fragment, one position each.
            // Every position becomes a run of its own, and they share one operation.
            for (int i = 0; i < length; ++i)
                line->runs.append({{}, {}, meaning.embed});
            continue;
        }
        const QString text =
            meaning.kind == FormatMeaning::Kind::Literal ? QString(length, meaning.literal) : fragment.text();
        // Formats that differ only in their look hold equal attributes: one run for them.
        if (!line->runs.isEmpty() && !line->runs.constLast().embed &&
            line->runs.constLast().attributes == meaning.attributes)
            line->runs.last().text += text;
        else
            line->runs.append({text, meaning.attributes, nullptr});
    }
    line->lineAttributes = lineAttributesOf(block);
    // Counts the line break, which is in no fragment. The text "ab" followed by one embed gives 2
    // + 1 + 1 = 4, and an empty line gives 1.
    line->length += 1;
    return line;
}

} // namespace hl::richtext
