#include "document/similarity/text_similarity.h"

namespace hl {

PlagiarismResult TextSimilarity::check(const QString &a, const QString &b) const
{
    return m_checker.checkPlagiarism(a, b);
}

} // namespace hl
