#pragma once

#include "features/ai/similarity/plagiarism_checker.h"
#include "features/ai/similarity/plagiarism_result.h"

#include <QString>

namespace hl {

// The one entry to the similarity measure that the note search uses.
class TextSimilarity
{
public:
    PlagiarismResult check(const QString &a, const QString &b) const;

private:
    PlagiarismChecker m_checker;
};

} // namespace hl
