#pragma once

#include "document/similarity/word_counts.h"

#include <QString>

namespace hl {

// Turns a text into a bag of words: lower-cased, stripped of everything but ASCII word characters
// and white space, split at runs of white space.
class SimpleTextProcessor
{
public:
    // An empty piece counts as a word: a text that is empty after clean-up is the one empty word, and
    // leading or trailing white space adds an empty word at that end.
    WordCounts processText(const QString &text) const;
};

} // namespace hl
