/*
 * Colours code blocks one at a time with an ordered list of regular expressions. Qt calls
 * highlightBlock for a block that needs colouring; blocks that are not code are skipped, and the
 * others get a base colour and then each rule in turn. No state passes between blocks, so a line's
 * colours depend on its own text alone.
 */
#include "ui/code_highlighter.h"

#include "ui/theme_colors.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCharFormat>

namespace hl {

namespace {

QTextCharFormat colour(const QColor &ink, bool italic = false)
{
    QTextCharFormat format;
    format.setForeground(ink);
    format.setFontItalic(italic);
    return format;
}

struct Rule
{
    QRegularExpression pattern;
    QTextCharFormat format;
};

// The list is built on first use and shared by all highlighters, so the patterns are not set up
// again for each block. Its order is part of the result, so a new rule's place decides what it can
// override.
const QList<Rule> &rules()
{
    static const QList<Rule> list{
        {QRegularExpression(QStringLiteral(
             "\\b(and|as|async|await|break|case|catch|class|const|continue|def|default|del|do|elif|else|enum|"
             "export|extends|final|finally|fn|for|from|func|function|if|impl|import|in|interface|is|lambda|"
             "let|"
             "match|mod|new|not|or|package|pass|private|protected|public|raise|return|static|struct|super|"
             "switch|this|throw|trait|try|type|use|var|void|while|with|yield)\\b")),
         colour(theme::lightCodeKeyword)},
        {QRegularExpression(QStringLiteral("\\b(true|false|null|None|True|False|nil|undefined|self)\\b")),
         colour(theme::lightCodeLiteral)},
        {QRegularExpression(QStringLiteral("\\b\\d+(\\.\\d+)?\\b")), colour(theme::lightCodeNumber)},
        {QRegularExpression(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)(?=\\()")),
         colour(theme::lightCodeFunction)},
        {QRegularExpression(QStringLiteral("\"(\\\\.|[^\"\\\\])*\"|'(\\\\.|[^'\\\\])*'|`[^`]*`")),
         colour(theme::lightCodeString)},
        {QRegularExpression(QStringLiteral("(//|#|--).*$")), colour(theme::lightCodeComment, true)},
    };
    return list;
}

} // namespace

CodeHighlighter::CodeHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
}

// Either property is enough, so a fenced block without a language still counts.
bool CodeHighlighter::isCode(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.hasProperty(QTextFormat::BlockCodeFence) ||
           format.hasProperty(QTextFormat::BlockCodeLanguage);
}

void CodeHighlighter::highlightBlock(const QString &text)
{
    if (!isCode(currentBlock()))
        return;
    // Gives the whole line the plain code colour first, which remains wherever no rule matches.
    setFormat(0, int(text.size()), colour(theme::lightCodeText));
    // Later rules win: strings over keywords inside them, comments over everything.
    for (const Rule &rule : rules()) {
        // Each setFormat replaces what an earlier rule set on that range. In "return 'if'" the
        // word if is first coloured as a keyword, then again as part of the string. Whole matches
        // are coloured; the bracket after a called name stays out because the pattern only looks
        // ahead to it.
        for (const QRegularExpressionMatch &match : rule.pattern.globalMatch(text))
            setFormat(int(match.capturedStart()), int(match.capturedLength()), rule.format);
    }
}

} // namespace hl

#include "moc_code_highlighter.cpp"
