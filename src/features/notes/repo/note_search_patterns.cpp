#include "features/notes/repo/note_search_patterns.h"

#include "backend/rest/like_pattern.h"
#include "features/notes/repo/search_text.h"

namespace hl {

NoteSearchPatterns NoteSearchPatterns::forKeyword(const QString &keyword)
{
    NoteSearchPatterns patterns;
    patterns.keyword = search_text::trimmed(keyword);
    patterns.keywordWithoutSpaces = search_text::withoutWhiteSpace(patterns.keyword);
    const QString literal = backend::likeLiteral(patterns.keyword);
    patterns.contains = u'%' + literal + u'%';
    patterns.words = {u"% " + literal + u" %", literal + u" %", u"% " + literal, literal};
    QStringList pieces;
    for (const QString &word : search_text::splitAtWhiteSpace(patterns.keyword))
        pieces.append(backend::likeLiteral(word));
    patterns.flexible = u'%' + pieces.join(u'%') + u'%';
    return patterns;
}

} // namespace hl
