#pragma once

#include "document/similarity/plagiarism_checker.h"
#include "document/similarity/plagiarism_result.h"
#include "document/similarity/simple_text_processor.h"
#include "document/similarity/word_counts.h"

#include <QString>

namespace hl {

// The one entry to the similarity measure that the note search uses.
class TextSimilarity
{
public:
    PlagiarismResult check(const QString &a, const QString &b) const;

    // A text split into the words the measure compares: split a text that meets many others once,
    // then compare the splits.
    WordCounts wordsOf(const QString &text) const;
    PlagiarismResult check(const WordCounts &a, const WordCounts &b) const;

private:
    SimpleTextProcessor m_processor;
    PlagiarismChecker m_checker;
};

} // namespace hl
