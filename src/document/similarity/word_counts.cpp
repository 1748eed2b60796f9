/*
 * Keeps the map and the list in step: a word joins the list only when first counted, so the list
 * has no duplicates.
 */
#include "document/similarity/word_counts.h"

namespace hl {

void WordCounts::add(const QString &word)
{
    auto it = m_counts.find(word);
    if (it == m_counts.end()) {
        m_counts.insert(word, 1);
        m_words.append(word);
    } else {
        ++*it;
    }
}

} // namespace hl
