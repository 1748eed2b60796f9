/*
 * Turns Markdown into a flat list of strings that tests can compare, one per QTextDocument block.
 * Qt parses the text, then each block gets a kind from its block and list formats and a text built
 * from its fragments. Inline marks are written only at the points where the format changes.
 */
#include "rendered_markdown.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace hl::test {

namespace {

// The first match wins: a list item inside a quote reads "quote", and a heading inside a list
// reads "h" plus its level.
QString blockKind(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (format.headingLevel() > 0)
        return QStringLiteral("h%1").arg(format.headingLevel());
    if (format.hasProperty(QTextFormat::BlockCodeFence) || format.nonBreakableLines())
        return QStringLiteral("code");
    if (format.property(QTextFormat::BlockQuoteLevel).toInt() > 0)
        return QStringLiteral("quote");
    if (const QTextList *list = block.textList()) {
        // Qt gives a top-level list indent 1, so one level deeper has indent 2 and gets a single
        // ">".
        const QString indent(list->format().indent() - 1, u'>');
        if (format.marker() == QTextBlockFormat::MarkerType::Checked)
            return indent + QStringLiteral("checked");
        if (format.marker() == QTextBlockFormat::MarkerType::Unchecked)
            return indent + QStringLiteral("unchecked");
        return indent + (list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("ordered")
                                                                                : QStringLiteral("bullet"));
    }
    return QStringLiteral("p");
}

// Headings are bold by themselves; only markup inside them counts.
QString flagsOf(const QTextCharFormat &format, bool isHeading)
{
    QString flags;
    if (format.fontWeight() >= QFont::Bold && !isHeading)
        flags += u'b';
    if (format.fontItalic())
        flags += u'i';
    if (format.fontStrikeOut())
        flags += u's';
    if (format.fontFixedPitch())
        flags += u'c';
    if (format.isAnchor())
        flags += QStringLiteral("l:") + format.anchorHref();
    return flags;
}

QString describeBlock(const QTextBlock &block)
{
    const QString kind = blockKind(block);
    QString text;
    QString currentFlags;
    // Plain "a", bold "b", plain "c" reads "a{b}b{}c"; the empty braces mark the return to plain
    // text.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            text += QStringLiteral("{img:") + format.toImageFormat().name() + u'}';
            // An image leaves currentFlags as they were, so text after it in the same format gets
            // no new mark.
            continue;
        }
        // Code blocks get no flags, as their fixed-pitch font would otherwise put {c} on their
        // text.
        const QString flags =
            kind == QLatin1String("code") ? QString() : flagsOf(format, kind.startsWith(u'h'));
        if (flags != currentFlags)
            text += u'{' + flags + u'}';
        currentFlags = flags;
        text += fragment.text();
    }
    return kind + u'|' + text;
}

} // namespace

QStringList renderedMarkdown(const QString &markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.append(describeBlock(block));
    return blocks;
}

} // namespace hl::test
