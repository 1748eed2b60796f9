/*
 * Escapes text by the place it will stand in: mid-line text, the start of a block, a code span or
 * a link destination. Each place has its own rules, so the results are not interchangeable.
 */
#include "document/markdown_escape.h"

#include <QRegularExpression>

namespace hl::document {

QString escapeMarkdownText(const QString &text)
{
    // Only what starts markup mid-line; the text stays readable for people and models alike.
    static const QString special = QStringLiteral("\\`*_[]<~");
    static const QRegularExpression entity(
        QStringLiteral("&(?:#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]*);"));
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A carriage return would end the Markdown line and let the rest start a block of its own.
        if (c == u'\r') {
            escaped += u' ';
            continue;
        }
        // An ampersand is escaped only when a whole entity starts exactly at it: "&amp;" becomes
        // "\&amp;", while "a & b" stays as it is. Without the anchor, an entity further on would
        // count for this one.
        if (special.contains(c) || (c == u'&' && entity
                                                     .match(text, i, QRegularExpression::NormalMatch,
                                                            QRegularExpression::AnchorAtOffsetMatchOption)
                                                     .hasMatch()))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString escapeBlockStart(const QString &content)
{
    static const QRegularExpression listOrQuote(QStringLiteral("^(?:[-+>=#]|\\d{1,9}(?=[.)]))"));
    const QRegularExpressionMatch match = listOrQuote.match(content);
    if (!match.hasMatch())
        return content;
    // The backslash goes before a marker character but after the digits of a list number, since a
    // backslash before a digit escapes nothing. "- a" gives at = 1 - 1 = 0 and "\- a"; "12. a"
    // gives at = 2 and "12\. a".
    const qsizetype at = match.capturedEnd() - (match.captured().front().isDigit() ? 0 : 1);
    return content.left(at) + u'\\' + content.sliced(at);
}

QString markdownCodeSpan(const QString &code)
{
    const QString fence(longestRun(code, u'`') + 1, u'`');
    // A backtick at either edge would merge with the fence. Markdown also strips one blank from
    // both ends when both have one, unless the code is all blanks, so the extra pair is what gets
    // stripped.
    const bool pad = code.startsWith(u'`') || code.endsWith(u'`') ||
                     (code.startsWith(u' ') && code.endsWith(u' ') && !code.trimmed().isEmpty());
    const QString inner = pad ? u' ' + code + u' ' : code;
    return fence + inner + fence;
}

QString markdownDestination(const QString &target)
{
    static const QRegularExpression needsBrackets(QStringLiteral("[\\s()<>]"));
    if (!target.contains(needsBrackets))
        return target;
    QString escaped = target;
    // Backslashes are doubled first; done later, this would also double the ones added before the
    // angle brackets.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'<', QStringLiteral("\\<"));
    escaped.replace(u'>', QStringLiteral("\\>"));
    escaped.replace(u'\n', u' ');
    escaped.replace(u'\r', u' ');
    return u'<' + escaped + u'>';
}

qsizetype longestRun(const QString &text, QChar c)
{
    qsizetype longest = 0;
    qsizetype current = 0;
    for (const QChar each : text) {
        // Any other character resets the count: "a``b`" counts 0, 1, 2, 0, 1 and gives 2.
        current = each == c ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    return longest;
}

} // namespace hl::document
