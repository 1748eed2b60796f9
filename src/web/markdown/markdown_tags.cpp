/*
 * Holds the tag and attribute tables that the tree builder and the writer share. Lookups are
 * exact, so tags have to arrive in lower case. The sets overlap, which makes the order of a
 * caller's tests matter: "hr" is both block and void, "meta" and "link" are both void and dropped.
 */
#include "web/markdown/markdown_tags.h"

#include <QSet>

namespace hl::web::markdown_tags {

bool isBlock(const QString &tag)
{
    // "br" is not listed: the builder adds it to its own block test, and the writer turns it into
    // a hard break.
    static const QSet<QString> tags{
        "address", "article", "aside",    "audio",    "blockquote", "body", "canvas",   "center",
        "dd",      "details", "dir",      "div",      "dl",         "dt",   "fieldset", "figcaption",
        "figure",  "footer",  "form",     "frameset", "h1",         "h2",   "h3",       "h4",
        "h5",      "h6",      "header",   "hgroup",   "hr",         "html", "li",       "main",
        "menu",    "nav",     "noframes", "ol",       "output",     "p",    "pre",      "section",
        "summary", "table",   "tbody",    "td",       "tfoot",      "th",   "thead",    "tr",
        "ul",      "caption"};
    return tags.contains(tag);
}

bool isVoid(const QString &tag)
{
    static const QSet<QString> tags{"area",  "base",   "br",   "col",  "command", "embed",  "hr",    "img",
                                    "input", "keygen", "link", "meta", "param",   "source", "track", "wbr"};
    return tags.contains(tag);
}

bool isDropped(const QString &tag)
{
    static const QSet<QString> tags{"head", "title", "script", "style", "template", "meta", "link"};
    return tags.contains(tag);
}

const QStringList &keptAttributes()
{
    // The builder copies no other attributes of an element, so one that the writer is to read has
    // to be listed here.
    static const QStringList names{"href", "src", "alt", "title", "start", "class"};
    return names;
}

} // namespace hl::web::markdown_tags
