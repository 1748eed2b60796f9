/*
 * Converts a note to Markdown line by line. The document is split into lines, each line gets a
 * block kind from its attributes, and neighbouring lines of one list, quote or code kind are
 * gathered into a single block. Blocks collect in m_blocks and are joined with a blank line
 * between them. Text outside code goes through inline formatting and escaping, while code is
 * copied as it is.
 */
#include "document/delta_to_markdown.h"

#include "document/inline_markdown.h"
#include "document/line_splitter.h"
#include "document/markdown_escape.h"
#include "document/text_form.h"

#include <QStringList>

namespace hl::document {

namespace {

enum class BlockKind { Paragraph, Heading, List, Quote, Code };

constexpr int kMaxHeading = 6;
// Four blanks nest an item under any marker up to "99. " without making it a code block.
constexpr int kNestingBlanks = 4;

// The order of the tests settles lines with several attributes: code wins over a heading, a
// heading over a list, a list over a quote.
BlockKind kindOf(const QJsonObject &attributes)
{
    if (isAttributeOn(attributes.value(QStringLiteral("code-block"))))
        return BlockKind::Code;
    // toInt gives 0 for a missing or non-numeric header, and a level outside 1 to 6 falls through
    // to the tests below.
    const int header = attributes.value(QStringLiteral("header")).toInt();
    if (header >= 1 && header <= kMaxHeading)
        return BlockKind::Heading;
    static const QStringList listStyles{QStringLiteral("bullet"), QStringLiteral("ordered"),
                                        QStringLiteral("checked"), QStringLiteral("unchecked")};
    if (listStyles.contains(attributes.value(QStringLiteral("list")).toString()))
        return BlockKind::List;
    if (isAttributeOn(attributes.value(QStringLiteral("blockquote"))))
        return BlockKind::Quote;
    return BlockKind::Paragraph;
}

// Blanks at the start of a paragraph are not shown by Markdown, and four of them make code.
QString lineContent(const DocumentLine &line)
{
    const QString markdown = inlineMarkdown(line.runs);
    qsizetype start = 0;
    while (start < markdown.size() && markdown.at(start).isSpace())
        ++start;
    // Stripping comes first, so that escapeBlockStart sees the character that will really open the
    // line.
    return escapeBlockStart(markdown.sliced(start));
}

// Takes the raw text without inline formatting or escapes, because a fenced block shows its
// content literally.
QString codeLineText(const DocumentLine &line)
{
    QString text;
    for (const InlineRun &run : line.runs)
        text += run.isEmbed ? textForm(run.embed.value()) : run.text;
    return text;
}

// Meant for one write() per object, as m_blocks is not cleared between calls.
class MarkdownWriter
{
public:
    explicit MarkdownWriter(const QList<DocumentLine> &lines) : m_lines(lines) {}

    QString write()
    {
        for (qsizetype i = 0; i < m_lines.size();) {
            const BlockKind kind = kindOf(m_lines.at(i).attributes);
            qsizetype end = i + 1;
            // Paragraphs and headings stay one line per block. Bullets, numbers and check items
            // share the List kind, so a mixed run of them becomes one list.
            if (kind != BlockKind::Paragraph && kind != BlockKind::Heading) {
                while (end < m_lines.size() && kindOf(m_lines.at(end).attributes) == kind)
                    ++end;
            }
            writeGroup(kind, i, end);
            i = end;
        }
        return m_blocks.join(QStringLiteral("\n\n"));
    }

private:
    void writeGroup(BlockKind kind, qsizetype begin, qsizetype end)
    {
        switch (kind) {
        case BlockKind::Paragraph:
            // Empty lines of the note add no block; the blank line between blocks comes from the
            // join alone.
            addIfNotEmpty(lineContent(m_lines.at(begin)));
            break;
        case BlockKind::Heading:
            if (const QString content = lineContent(m_lines.at(begin)); !content.isEmpty()) {
                const int level = m_lines.at(begin).attributes.value(QStringLiteral("header")).toInt();
                m_blocks.append(QString(level, u'#') + u' ' + content);
            }
            break;
        case BlockKind::List:
            m_blocks.append(listBlock(begin, end));
            break;
        case BlockKind::Quote:
            m_blocks.append(quoteBlock(begin, end));
            break;
        case BlockKind::Code:
            m_blocks.append(codeBlock(begin, end));
            break;
        }
    }

    void addIfNotEmpty(const QString &block)
    {
        if (!block.isEmpty())
            m_blocks.append(block);
    }

    QString listBlock(qsizetype begin, qsizetype end) const
    {
        QStringList items;
        QList<int> numbers; // the next number of each nesting level
        // With -1 the upper bound for the first item is 0, so a list that begins at indent 2 still
        // starts at the margin.
        int previousIndent = -1;
        for (qsizetype i = begin; i < end; ++i) {
            const QJsonObject &attributes = m_lines.at(i).attributes;
            // An item can only nest one level below the one before it.
            const int indent =
                std::clamp(attributes.value(QStringLiteral("indent")).toInt(), 0, previousIndent + 1);
            previousIndent = indent;
            // Going back out drops the deeper counters, and going in adds new ones at 1. Ordered
            // items at indents 0, 1, 1, 0, 1 get the numbers 1, 1, 2, 2, 1.
            numbers.resize(indent + 1, 1);
            const QString style = attributes.value(QStringLiteral("list")).toString();
            QString marker;
            if (style == QLatin1String("ordered")) {
                marker = QString::number(numbers[indent]++) + QStringLiteral(". ");
            } else {
                // An item without a number ends the count at its level, so the next ordered item
                // there starts at 1 again.
                numbers[indent] = 1;
                marker = style == QLatin1String("checked")     ? QStringLiteral("- [x] ")
                         : style == QLatin1String("unchecked") ? QStringLiteral("- [ ] ")
                                                               : QStringLiteral("- ");
            }
            items.append(QString(indent * kNestingBlanks, u' ') + marker + lineContent(m_lines.at(i)));
        }
        return items.join(u'\n');
    }

    QString quoteBlock(qsizetype begin, qsizetype end) const
    {
        // Each line of the note stays a line of its own inside the quote.
        QStringList lines;
        for (qsizetype i = begin; i < end; ++i)
            lines.append(QStringLiteral("> ") + lineContent(m_lines.at(i)));
        // The bare ">" between lines keeps them separate paragraphs of one quote; without it
        // Markdown would run them together.
        return lines.join(QStringLiteral("\n>\n"));
    }

    QString codeBlock(qsizetype begin, qsizetype end) const
    {
        QStringList lines;
        for (qsizetype i = begin; i < end; ++i)
            lines.append(codeLineText(m_lines.at(i)));
        const QString code = lines.join(u'\n');
        // The fence must be longer than any run of backticks in the code, or that run could close
        // it: a run of 3 gives a fence of 4, and code without backticks gets 3.
        const QString fence(std::max<qsizetype>(3, longestRun(code, u'`') + 1), u'`');
        const QJsonValue language = m_lines.at(begin).attributes.value(QStringLiteral("code-block"));
        // The first line's language names the whole block. It is kept on one line and stripped of
        // backticks, which may not stand in the info string of a backtick fence.
        const QString info = language.isString() && language.toString() != QLatin1String("plain")
                                 ? language.toString().simplified().remove(u'`')
                                 : QString();
        return fence + info + u'\n' + code + u'\n' + fence;
    }

    // A reference, so the list must outlive the writer; deltaToMarkdown keeps it in a local
    // variable for that.
    const QList<DocumentLine> &m_lines;
    QStringList m_blocks;
};

} // namespace

QString deltaToMarkdown(const NoteDocument &document)
{
    const QList<DocumentLine> lines = splitLines(document);
    return MarkdownWriter(lines).write();
}

} // namespace hl::document
