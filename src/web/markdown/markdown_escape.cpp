/*
 * Escapes text by running a fixed series of regular expression passes over one string. Each pass
 * works on the result of the one before, so their order matters. The line-start patterns are
 * anchored to the beginning of the string, not to each line in it. Passes that escape several
 * characters within one match go through rewriteAll().
 */
#include "web/markdown/markdown_escape.h"

#include <QList>
#include <QRegularExpression>

#include <functional>

namespace hl::web {

namespace {

using Rewrite = std::function<QString(const QRegularExpressionMatch &)>;

// Copies the stretches between matches unchanged and inserts the callback's result literally, so
// backslashes in it are not read as group references.
QString rewriteAll(const QString &text, const QRegularExpression &pattern, const Rewrite &rewrite)
{
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += rewrite(match);
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString backslashBefore(const QString &text, const QString &characters)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (characters.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

// Each run that would open and close emphasis (or code) gets its markers escaped.
QString escapeDelimitedRuns(const QString &text, QChar marker)
{
    const QString m = QRegularExpression::escape(QString(marker));
    // A word character has to follow the opening run, so "2 * 3 * 4" stays as it is while "*a*"
    // becomes "\*a\*".
    const QRegularExpression pattern(m + u"+(?![" + m + u"\\s\\W]).+?" + m + u'+');
    return rewriteAll(text, pattern, [marker](const QRegularExpressionMatch &match) {
        return backslashBefore(match.captured(), QString(marker));
    });
}

} // namespace

QString escapeMarkdownText(const QString &text)
{
    static const QRegularExpression backslash(QStringLiteral("\\\\(?=[!-/:-@\\[-`{-~])"));
    static const QRegularExpression heading(QStringLiteral("^(#{1,6} )"));
    static const QRegularExpression rule(QStringLiteral("^([-*_] *){3,}$"));
    static const QRegularExpression ordered(QStringLiteral("^(\\W* {0,3})(\\d+)\\. "));
    static const QRegularExpression bullet(QStringLiteral("^([^\\\\\\w]*)([*+-]) "));
    static const QRegularExpression setext(QStringLiteral("^(=+)"));
    static const QRegularExpression quote(QStringLiteral("^(\\W* {0,3})> "));
    static const QRegularExpression brackets(QStringLiteral("([\\[\\]])"));
    static const QRegularExpression tagStart(QStringLiteral("<(?=[A-Za-z/!?])"));

    QString out = text;
    // Has to come first, or the backslashes added below would be doubled too.
    out.replace(backslash, QStringLiteral("\\\\"));
    out.replace(heading, QStringLiteral("\\\\1"));
    out = rewriteAll(out, rule, [](const QRegularExpressionMatch &match) {
        return backslashBefore(match.captured(), QStringLiteral("-*_"));
    });
    out.replace(ordered, QStringLiteral("\\1\\2\\. "));
    // The prefix may not contain a backslash, so a marker already escaped by the rule pass ("\- \-
    // \-") is not escaped twice. The replacement is group 1, a backslash, then group 2: "- x"
    // gives "\- x".
    out.replace(bullet, QStringLiteral("\\1\\\\2 "));
    out.replace(setext, QStringLiteral("\\\\1"));
    out.replace(quote, QStringLiteral("\\1\\> "));
    out = escapeDelimitedRuns(out, u'*');
    out = escapeDelimitedRuns(out, u'_');
    out = escapeDelimitedRuns(out, u'`');
    out.replace(brackets, QStringLiteral("\\\\1"));
    // A "<" that cannot open a tag stays, as in "a < b".
    out.replace(tagStart, QStringLiteral("\\<"));
    return out;
}

} // namespace hl::web
