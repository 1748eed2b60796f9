/*
 * Cuts the text into lines and gives each to parseLine(), which drops what is no assignment and
 * inserts the rest into the map in file order. The helpers pass views into the caller's text;
 * strings are copied out only for the map.
 */
#include "base/config/env_parser.h"

namespace hl {

namespace {

bool isCommentOrEmpty(QStringView rest)
{
    const QStringView trimmed = rest.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u'#');
}

// A quoted value closes at the last matching quote that only a comment or blanks follow, so quotes
// inside the value survive.
QString quotedValue(QStringView value)
{
    const QChar quote = value.front();
    // Searches from the end and stops short of index 0, so the opening quote cannot close itself.
    // In "a"b" # c the third quote is met first, giving a"b.
    for (qsizetype close = value.size() - 1; close > 0; --close) {
        if (value[close] == quote && isCommentOrEmpty(value.mid(close + 1)))
            return value.mid(1, close - 1).toString();
    }
    // Without a closing quote the value stays whole, opening quote included.
    return value.toString();
}

QString unquotedValue(QStringView value)
{
    for (qsizetype i = 1; i < value.size(); ++i) {
        // Only a '#' after a blank starts a comment: a#b # c gives a#b.
        if (value[i] == u'#' && value[i - 1].isSpace())
            return value.left(i).trimmed().toString();
    }
    return value.toString();
}

QStringView withoutExportPrefix(QStringView line)
{
    const QStringView keyword = u"export";
    // The blank is required so that a key such as exported stays whole; the size check keeps the
    // index in range.
    if (line.size() > keyword.size() && line.startsWith(keyword) && line[keyword.size()].isSpace())
        return line.mid(keyword.size()).trimmed();
    return line;
}

bool isValidKey(QStringView key)
{
    if (key.isEmpty())
        return false;
    for (QChar c : key) {
        if (c.isSpace())
            return false;
    }
    return true;
}

void parseLine(QStringView line, EnvMap &map)
{
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
        return;
    line = withoutExportPrefix(line);
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return;
    const QStringView key = line.left(equals).trimmed();
    if (!isValidKey(key))
        return;
    const QStringView value = line.mid(equals + 1).trimmed();
    const bool quoted = !value.isEmpty() && (value.front() == u'"' || value.front() == u'\'');
    map.insert(key.toString(), quoted ? quotedValue(value) : unquotedValue(value));
}

} // namespace

EnvMap parseEnv(QStringView text)
{
    // A leading byte order mark would otherwise become part of the first key.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    EnvMap map;
    qsizetype start = 0;
    // Goes one step past the end so that a last line without a line break is parsed too. "\r\n"
    // yields an extra empty line, which parseLine() skips.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
            continue;
        parseLine(text.mid(start, i - start), map);
        start = i + 1;
    }
    return map;
}

} // namespace hl
