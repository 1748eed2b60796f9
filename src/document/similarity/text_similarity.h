#pragma once

#include "document/similarity/plagiarism_checker.h"
#include "document/similarity/plagiarism_result.h"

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
