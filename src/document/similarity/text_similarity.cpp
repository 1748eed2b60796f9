/*
 * Forwards to the checker and the processor; comparing two texts gives the same score as comparing
 * their splits from wordsOf.
 */
#include "document/similarity/text_similarity.h"

namespace hl {

PlagiarismResult TextSimilarity::check(const QString &a, const QString &b) const
{
    return m_checker.checkPlagiarism(a, b);
}

WordCounts TextSimilarity::wordsOf(const QString &text) const
{
    return m_processor.processText(text);
}

PlagiarismResult TextSimilarity::check(const WordCounts &a, const WordCounts &b) const
{
    return m_checker.checkPlagiarism(a, b);
}

} // namespace hl
