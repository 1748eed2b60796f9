/*
 * Turns the tree into Markdown by recursion: children() writes each child through node() and
 * element(), which picks a method by tag, and join() glues the pieces together. Block constructs
 * surround themselves with newlines and leave it to join() to reduce them. Text is escaped in
 * node(), while code takes its text raw. Links may add to m_references on the way, so write()
 * appends that list after the body, then trims line ends and puts the hard breaks in place.
 */
#include "web/markdown/markdown_writer.h"

#include "web/markdown/markdown_escape.h"
#include "web/markdown/markdown_tags.h"

#include <QRegularExpression>

#include <algorithm>

namespace hl::web {

namespace {

// Stands for the two trailing spaces of a hard line break until trailing spaces have been trimmed.
constexpr QChar hardBreak = QChar(0xE000);

qsizetype countLeading(const QString &text, QChar c)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == c)
        ++n;
    return n;
}

qsizetype countTrailing(const QString &text, QChar c)
{
    qsizetype n = 0;
    while (n < text.size() && text[text.size() - 1 - n] == c)
        ++n;
    return n;
}

// Appends a piece, merging the newlines where two pieces meet: blocks ask for blank lines on both
// sides, and two such requests give one blank line, not two.
void join(QString &out, const QString &piece)
{
    const qsizetype trailing = countTrailing(out, u'\n');
    const qsizetype leading = countLeading(piece, u'\n');
    if (trailing == 0 && leading == 0) {
        out += piece;
        return;
    }
    // "a\n" followed by "\n\nb" has 1 and 2 newlines at the seam and gets the larger number,
    // capped at 2. Newlines inside a piece are left alone.
    out.chop(trailing);
    out += QString(std::min<qsizetype>(2, std::max(trailing, leading)), u'\n');
    out += QStringView(piece).mid(leading);
}

QString trimNewlines(const QString &text)
{
    const qsizetype leading = countLeading(text, u'\n');
    // Text of newlines alone is handled first, because both counts would cover the same characters
    // and give a negative length.
    if (leading == text.size())
        return {};
    return text.mid(leading, text.size() - leading - countTrailing(text, u'\n'));
}

QString oneLine(const QString &text)
{
    // The hard break mark is included because headings and table cells have to fit on one line.
    static const QRegularExpression spaces(QStringLiteral("[ \\n\\x{E000}]+"));
    QString out = text;
    out.replace(spaces, QStringLiteral(" "));
    return out.trimmed();
}

// Keeps the spaces around inline content outside its delimiters, where Markdown expects them.
QString wrapInline(const QString &content, const QString &open, const QString &close)
{
    const qsizetype leading = countLeading(content, u' ');
    // Empty or blank content gets no delimiters; otherwise " bold " becomes " **bold** ".
    if (leading == content.size())
        return content;
    const qsizetype trailing = countTrailing(content, u' ');
    return content.left(leading) + open + content.mid(leading, content.size() - leading - trailing) + close +
           content.right(trailing);
}

// Collects the text unescaped, since a backslash inside a code span is shown as it is.
QString rawText(const MarkdownNode &node)
{
    if (node.kind == MarkdownNode::Kind::Text)
        return node.text;
    QString text;
    for (const auto &child : node.children)
        text += rawText(*child);
    return text;
}

QString linkTitle(const MarkdownNode &node)
{
    const QString title = node.attributes.value(QStringLiteral("title"));
    if (title.isEmpty())
        return {};
    QString escaped = title;
    escaped.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral(" \"") + escaped + u'"';
}

QString linkDestination(const QString &url)
{
    QString out = url.trimmed();
    // A bare space or an unbalanced closing parenthesis would end the destination early: "a b(1)"
    // becomes "a%20b\(1\)".
    out.replace(u' ', QStringLiteral("%20"));
    out.replace(u'(', QStringLiteral("\\("));
    out.replace(u')', QStringLiteral("\\)"));
    return out;
}

bool isElement(const MarkdownNode &node, const QString &tag)
{
    return node.kind == MarkdownNode::Kind::Element && node.tag == tag;
}

QList<const MarkdownNode *> tableRows(const MarkdownNode &table)
{
    QList<const MarkdownNode *> rows;
    // Rows sit directly in the table or one section down. Those of a nested table are inside a
    // cell and are not collected.
    for (const auto &child : table.children) {
        if (isElement(*child, QStringLiteral("tr"))) {
            rows.append(child.get());
        } else if (child->tag == u"thead" || child->tag == u"tbody" || child->tag == u"tfoot") {
            for (const auto &row : child->children) {
                if (isElement(*row, QStringLiteral("tr")))
                    rows.append(row.get());
            }
        }
    }
    return rows;
}

} // namespace

MarkdownWriter::MarkdownWriter(HtmlToMarkdownOptions options) : m_options(std::move(options))
{
}

QString MarkdownWriter::write(const MarkdownNode &root)
{
    m_references.clear();
    QString out = children(root);
    if (!m_references.isEmpty())
        join(out, u"\n\n" + m_references.join(u'\n') + u"\n\n");

    static const QRegularExpression trailingSpaces(QStringLiteral("[ \\t]+$"),
                                                   QRegularExpression::MultilineOption);
    // Has to run before the hard breaks are put in, or it would strip their two spaces. It also
    // empties the indented blank lines that list items produce.
    out.replace(trailingSpaces, QString());
    out.replace(hardBreak, QStringLiteral("  "));
    return trimNewlines(out);
}

QString MarkdownWriter::children(const MarkdownNode &parent)
{
    QString out;
    // The index counts text nodes as well; list() and listItem() use it to look at siblings.
    for (qsizetype i = 0; i < qsizetype(parent.children.size()); ++i)
        join(out, node(*parent.children[size_t(i)], parent, i));
    return out;
}

QString MarkdownWriter::node(const MarkdownNode &node, const MarkdownNode &parent, qsizetype index)
{
    // Each text node is escaped on its own, so the line-start rules apply to its first characters
    // wherever it lands in the line.
    if (node.kind == MarkdownNode::Kind::Text)
        return escapeMarkdownText(node.text);
    return element(node, parent, index);
}

QString MarkdownWriter::element(const MarkdownNode &node, const MarkdownNode &parent, qsizetype index)
{
    const QString &tag = node.tag;
    if (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6')
        return heading(node, tag[1].digitValue());
    if (tag == u"br")
        return QString(hardBreak) + u'\n';
    if (tag == u"hr")
        return u"\n\n" + m_options.hr + u"\n\n";
    if (tag == u"li")
        return listItem(node, parent, index);
    if (tag == u"ul" || tag == u"ol")
        return list(node, parent, index);
    if (tag == u"blockquote")
        return blockquote(node);
    if (tag == u"pre")
        return codeBlock(node);
    if (tag == u"code" || tag == u"kbd" || tag == u"samp" || tag == u"tt")
        return inlineCode(node);
    if (tag == u"a")
        return link(node);
    if (tag == u"img")
        return image(node);
    if (tag == u"table")
        return table(node);
    if (tag == u"em" || tag == u"i")
        return wrapInline(children(node), m_options.emDelimiter, m_options.emDelimiter);
    if (tag == u"strong" || tag == u"b")
        return wrapInline(children(node), m_options.strongDelimiter, m_options.strongDelimiter);
    if (tag == u"del" || tag == u"s" || tag == u"strike")
        return wrapInline(children(node), QStringLiteral("~~"), QStringLiteral("~~"));
    // "br", "hr" and "img" were handled above; the other void elements leave nothing behind.
    if (markdown_tags::isVoid(tag))
        return {};
    if (markdown_tags::isBlock(tag))
        return u"\n\n" + children(node) + u"\n\n";
    return children(node);
}

QString MarkdownWriter::heading(const MarkdownNode &node, int level)
{
    const QString content = oneLine(children(node));
    if (content.isEmpty())
        return {};
    // The underline is as long as the content: a level 1 "Title" gets "=====".
    if (m_options.headingStyle == HtmlToMarkdownOptions::HeadingStyle::Setext && level <= 2)
        return u"\n\n" + content + u'\n' + QString(content.size(), level == 1 ? u'=' : u'-') + u"\n\n";
    return u"\n\n" + QString(level, u'#') + u' ' + content + u"\n\n";
}

QString MarkdownWriter::list(const MarkdownNode &node, const MarkdownNode &parent, qsizetype index)
{
    const QString content = children(node);
    // A list that ends an item follows after a single newline, which keeps the outer list tight;
    // elsewhere it gets blank lines around it.
    if (parent.tag == u"li" && index == qsizetype(parent.children.size()) - 1)
        return u'\n' + content;
    return u"\n\n" + content + u"\n\n";
}

QString MarkdownWriter::listItem(const MarkdownNode &node, const MarkdownNode &parent, qsizetype index)
{
    QString prefix = m_options.bulletListMarker + u' ';
    if (parent.tag == u"ol") {
        // Numbering counts the li elements before this one: with start 3, the third item is 3 + 2
        // = 5. A missing or non-numeric start counts as 1.
        qsizetype position = 0;
        for (qsizetype i = 0; i < index; ++i)
            position += isElement(*parent.children[size_t(i)], QStringLiteral("li")) ? 1 : 0;
        bool numeric = false;
        const int start = parent.attributes.value(QStringLiteral("start")).toInt(&numeric);
        prefix = QString::number((numeric ? start : 1) + position) + QStringLiteral(". ");
    }
    QString content = children(node);
    // Newlines around the content are cut down to one at the end, so "\n\na\n\n" from a paragraph
    // becomes "a\n".
    content.remove(0, countLeading(content, u'\n'));
    const qsizetype trailing = countTrailing(content, u'\n');
    if (trailing > 0)
        content = content.chopped(trailing) + u'\n';
    // Continuation lines are indented by the width of the prefix, 2 for "* " and 4 for "10. ", to
    // stay part of the item.
    content.replace(u'\n', u'\n' + QString(prefix.size(), u' '));
    // The indentation added after a final newline belongs to nothing.
    if (trailing > 0)
        content = content.left(content.lastIndexOf(u'\n') + 1);

    // An item followed by another element has to bring its own line end, as join() adds no newline
    // between pieces that have none.
    bool hasNextItem = false;
    for (size_t i = size_t(index) + 1; i < parent.children.size(); ++i)
        hasNextItem = hasNextItem || parent.children[i]->kind == MarkdownNode::Kind::Element;
    return prefix + content + (hasNextItem && !content.endsWith(u'\n') ? QStringLiteral("\n") : QString());
}

QString MarkdownWriter::blockquote(const MarkdownNode &node)
{
    QString content = trimNewlines(children(node));
    if (content.isEmpty())
        return {};
    // Each line of the content gets the marker. A blank line becomes "> " here, and write() later
    // trims it to ">".
    content.replace(u'\n', QStringLiteral("\n> "));
    return u"\n\n> " + content + u"\n\n";
}

QString MarkdownWriter::codeBlock(const MarkdownNode &node) const
{
    QString code = node.text;
    if (code.endsWith(u'\n'))
        code.chop(1);
    if (m_options.codeBlockStyle == HtmlToMarkdownOptions::CodeBlockStyle::Indented) {
        code.replace(u'\n', QStringLiteral("\n    "));
        return u"\n\n    " + code + u"\n\n";
    }

    static const QRegularExpression languageClass(QStringLiteral("language-(\\S+)"));
    // The class of the inner code element comes first, so its language wins over one on the pre:
    // "language-cpp" gives "cpp". Without a match the fence stays bare.
    const QString classes = node.attributes.value(QStringLiteral("code-class")) + u' ' +
                            node.attributes.value(QStringLiteral("class"));
    const QString language = languageClass.match(classes).captured(1);

    // A fence longer than any run of the fence character at a line start inside the code.
    const QString fenceChar = m_options.fence.isEmpty() ? QStringLiteral("`") : m_options.fence.left(1);
    qsizetype fenceSize = std::max<qsizetype>(3, m_options.fence.size());
    const QRegularExpression runs(u"^" + QRegularExpression::escape(fenceChar) + u"{3,}",
                                  QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator found = runs.globalMatch(code);
    // With a backtick fence, a code line that starts with four backticks gives a fence of five.
    // Without such runs the configured length holds, but at least 3.
    while (found.hasNext())
        fenceSize = std::max(fenceSize, found.next().capturedLength() + 1);
    const QString fence = fenceChar.repeated(fenceSize);
    return u"\n\n" + fence + language + u'\n' + code + u'\n' + fence + u"\n\n";
}

QString MarkdownWriter::inlineCode(const MarkdownNode &node) const
{
    QString code = rawText(node);
    if (code.isEmpty())
        return {};
    code.replace(u'\n', u' ');
    qsizetype longestRun = 0;
    // The delimiter has to be longer than any backtick run inside: "a``b" is wrapped in three.
    for (qsizetype i = 0; i < code.size();) {
        const qsizetype run = countLeading(code.mid(i), u'`');
        longestRun = std::max(longestRun, run);
        i += std::max<qsizetype>(run, 1);
    }
    const QString delimiter(longestRun + 1, u'`');
    // A backtick at either end would merge with the delimiter. Markdown removes the padding space
    // again.
    const bool pad = code.startsWith(u'`') || code.endsWith(u'`');
    const QString space = pad ? QStringLiteral(" ") : QString();
    return delimiter + space + code + space + delimiter;
}

QString MarkdownWriter::link(const MarkdownNode &node)
{
    const QString content = children(node);
    const QString href = node.attributes.value(QStringLiteral("href")).trimmed();
    // Without a target or visible text there is no link to write, and just the content remains.
    if (href.isEmpty() || content.trimmed().isEmpty())
        return content;
    const QString target = linkDestination(href) + linkTitle(node);
    if (m_options.linkStyle == HtmlToMarkdownOptions::LinkStyle::Referenced) {
        // Appending first makes the list size this link's number: the first link gives "[text][1]"
        // and the line "[1]: url". A repeated target gets a new entry each time.
        m_references.append(u'[' + QString::number(m_references.size() + 1) + QStringLiteral("]: ") + target);
        return wrapInline(content, QStringLiteral("["),
                          QStringLiteral("][") + QString::number(m_references.size()) + u']');
    }
    return wrapInline(content, QStringLiteral("["), QStringLiteral("](") + target + u')');
}

QString MarkdownWriter::image(const MarkdownNode &node) const
{
    const QString src = node.attributes.value(QStringLiteral("src")).trimmed();
    if (src.isEmpty())
        return {};
    QString alt = node.attributes.value(QStringLiteral("alt"));
    // The alt text comes from an attribute and has not been through escapeMarkdownText(), so its
    // brackets are escaped here.
    alt.replace(u'[', QStringLiteral("\\[")).replace(u']', QStringLiteral("\\]"));
    return QStringLiteral("![") + oneLine(alt) + QStringLiteral("](") + linkDestination(src) +
           linkTitle(node) + u')';
}

QString MarkdownWriter::tableCell(const MarkdownNode &cell)
{
    static const QRegularExpression unescapedPipe(QStringLiteral("(?<!\\\\)\\|"));
    QString text = oneLine(children(cell));
    // A bare pipe would start a new cell: "a|b" becomes "a\|b".
    text.replace(unescapedPipe, QStringLiteral("\\|"));
    return text;
}

QString MarkdownWriter::table(const MarkdownNode &node)
{
    const QList<const MarkdownNode *> rows = tableRows(node);
    QString caption;
    for (const auto &child : node.children) {
        if (isElement(*child, QStringLiteral("caption")))
            caption = oneLine(children(*child));
    }

    QList<QStringList> cells;
    qsizetype columns = 0;
    for (const MarkdownNode *row : rows) {
        QStringList rowCells;
        for (const auto &cell : row->children) {
            if (isElement(*cell, QStringLiteral("td")) || isElement(*cell, QStringLiteral("th")))
                rowCells << tableCell(*cell);
        }
        if (rowCells.isEmpty())
            continue;
        // The widest row sets the column count and shorter ones are padded below, so rows of 2 and
        // 3 cells both come out with 3.
        columns = std::max(columns, rowCells.size());
        cells << rowCells;
    }
    if (cells.isEmpty())
        return u"\n\n" + caption + u"\n\n";

    QStringList lines;
    for (QStringList &row : cells) {
        while (row.size() < columns)
            row << QString();
        lines << u"| " + row.join(QStringLiteral(" | ")) + u" |";
    }
    QStringList rule(columns, QStringLiteral("---"));
    // The rule goes under the first row, which makes that row the header whichever section it came
    // from. Position 1 is valid because at least one row exists here.
    lines.insert(1, u"| " + rule.join(QStringLiteral(" | ")) + u" |");
    return u"\n\n" + (caption.isEmpty() ? QString() : caption + u"\n\n") + lines.join(u'\n') + u"\n\n";
}

} // namespace hl::web
