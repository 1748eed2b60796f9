#pragma once

#include "document/similarity/cosine_similarity.h"
#include "document/similarity/plagiarism_result.h"
#include "document/similarity/simple_text_processor.h"

#include <QString>

namespace hl {

// Scores two texts by the cosine of their word counts, rounded to two decimals.
class PlagiarismChecker
{
public:
    PlagiarismChecker();

    PlagiarismResult checkPlagiarism(const QString &a, const QString &b) const;
    PlagiarismResult checkPlagiarism(const WordCounts &a, const WordCounts &b) const;

private:
    SimpleTextProcessor m_processor;
    CosineSimilarity _cosineSimilarity;
};

// The value rounded to the nearest hundredth, judged on its exact binary value, a value exactly
// halfway rounding up: 0.125 gives 0.13, 0.7071 gives 0.71.
double roundToHundredths(double value);

} // namespace hl
