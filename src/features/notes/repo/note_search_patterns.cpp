/*
 * Turns a keyword into like patterns: trimmed first, then escaped, with wildcards added last so
 * only they stay active.
 */
#include "features/notes/repo/note_search_patterns.h"

#include "backend/rest/like_pattern.h"
#include "base/text/pattern_text.h"

namespace hl {

NoteSearchPatterns NoteSearchPatterns::forKeyword(const QString &keyword)
{
    NoteSearchPatterns patterns;
    patterns.keyword = pattern_text::trimmed(keyword);
    patterns.keywordWithoutSpaces = pattern_text::withoutWhiteSpace(patterns.keyword);
    const QString literal = backend::likeLiteral(patterns.keyword);
    patterns.contains = u'%' + literal + u'%';
    // Only spaces count as word edges, so "cat" misses "cat, dog".
    patterns.words = {u"% " + literal + u" %", literal + u" %", u"% " + literal, literal};
    QStringList pieces;
    for (const QString &word : pattern_text::splitAtWhiteSpace(patterns.keyword))
        pieces.append(backend::likeLiteral(word));
    // For "red fox" this is "%red%fox%", which also finds "red quick fox".
    patterns.flexible = u'%' + pieces.join(u'%') + u'%';
    return patterns;
}

} // namespace hl
