#pragma once

#include "document/similarity/simple_text_processor.h"
#include "document/similarity/word_counts.h"

#include <QString>

namespace hl {

// The cosine of the word-count vectors of two texts: 1 for the same bag of words, 0 for no word in
// common.
class CosineSimilarity
{
public:
    explicit CosineSimilarity(SimpleTextProcessor processor = {});

    double calculate(const QString &a, const QString &b) const;
    // The same for texts already split into words, so one text compared with many is split once.
    static double calculate(const WordCounts &a, const WordCounts &b);

private:
    SimpleTextProcessor m_processor;
};

} // namespace hl
