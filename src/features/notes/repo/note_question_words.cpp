/*
 * Decides whether enough of a question's words occur in a note. The constructor folds repeated
 * words into one entry with a count and sorts the entries into 256 buckets by the low byte of
 * their first character. A search then walks each text once, tries only the bucket of the
 * character at hand, and stops as soon as the needed number of words is found.
 */
#include "features/notes/repo/note_question_words.h"

#include <QVarLengthArray>

#include <algorithm>

namespace hl {

namespace {

// The fewest of `total` words whose share reaches 30 %, by the same division the rule is stated in.
qsizetype questionWordsForShare(qsizetype total)
{
    // Ten words need 3 (3/10 is not below 0.3), and seven also need 3, as 2/7 is about 0.286. No
    // words at all still gives 1, so an empty question matches nothing.
    qsizetype found = 1;
    while (found < total && double(found) / double(total) < 0.3)
        ++found;
    return found;
}

int questionWordBucket(char16_t first)
{
    // Different characters can share a bucket, such as U+0061 and U+0161; the comparison of the
    // lead tells them apart.
    return first & 0xFF;
}

// The two characters at the start of `chars`, the second in the high half; none past `size`.
quint32 questionWordLeadAt(const char16_t *chars, qsizetype size)
{
    return size > 1 ? quint32(chars[0]) | (quint32(chars[1]) << 16) : quint32(chars[0]);
}

} // namespace

NoteQuestionWords::Word NoteQuestionWords::questionWordOf(const QString &text)
{
    const char16_t *chars = QStringView(text).utf16();
    return Word{.text = text,
                .count = 1,
                .lead = questionWordLeadAt(chars, text.size()),
                .leadMask = text.size() > 1 ? 0xFFFFFFFFu : 0xFFFFu};
}

NoteQuestionWords::NoteQuestionWords(const QStringList &words)
    : m_total(words.size()), m_needed(questionWordsForShare(words.size()))
{
    for (const QString &word : words) {
        if (word.isEmpty()) {
            ++m_alwaysFound;
            continue;
        }
        const auto same = std::find_if(m_words.begin(), m_words.end(),
                                       [&](const Word &known) { return known.text == word; });
        if (same != m_words.end())
            ++same->count;
        else
            m_words.push_back(questionWordOf(word));
    }
    // A counting sort: for "cat", "car" and "dog" bucket 0x63 holds two and 0x64 one, so the
    // starts are 0 for 0x63, 2 for 0x64 and 3 for 0x65.
    std::array<int, 256> perBucket{};
    for (const Word &word : m_words)
        ++perBucket[questionWordBucket(word.text.front().unicode())];
    for (int bucket = 0; bucket < 256; ++bucket)
        m_firstStart[bucket + 1] = m_firstStart[bucket] + perBucket[bucket];
    m_byFirst.resize(m_words.size());
    std::array<int, 256> filled{};
    for (int index = 0; index < int(m_words.size()); ++index) {
        const int bucket = questionWordBucket(m_words[index].text.front().unicode());
        m_byFirst[m_firstStart[bucket] + filled[bucket]++] = index;
    }
}

bool NoteQuestionWords::findIn(QStringView text, bool *found, qsizetype &foundCount) const
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const int bucket = questionWordBucket(chars[at]);
        const int end = m_firstStart[bucket + 1];
        for (int slot = m_firstStart[bucket]; slot < end; ++slot) {
            const int index = m_byFirst[slot];
            const Word &word = m_words[index];
            const qsizetype length = word.text.size();
            // The length test must come before the comparison below, which would otherwise read
            // past the end of the text. For a word of one character the mask drops the text's
            // second one.
            if (found[index] || length > size - at ||
                (questionWordLeadAt(chars + at, size - at) & word.leadMask) != word.lead)
                continue;
            // The lead compared the first two characters already.
            const char16_t *wordChars = QStringView(word.text).utf16();
            const qsizetype compared = std::min<qsizetype>(length, 2);
            if (!std::equal(wordChars + compared, wordChars + length, chars + at + compared))
                continue;
            found[index] = true;
            // A word the question lists twice adds 2 at its first find; `found` keeps later places
            // from adding it again.
            foundCount += word.count;
            if (foundCount >= m_needed)
                return true;
        }
    }
    return false;
}

bool NoteQuestionWords::shareFoundIn(QStringView title, QStringView content) const
{
    qsizetype foundCount = m_alwaysFound;
    if (foundCount >= m_needed)
        return true;
    // A word holds no white space, so it is in "title content" exactly when it is in one of the two.
    QVarLengthArray<bool, 64> found(qsizetype(m_words.size()), false);
    // Both passes share `found` and `foundCount`, so a word in the title and the content counts
    // once and shares from the two texts add up.
    return findIn(title, found.data(), foundCount) || findIn(content, found.data(), foundCount);
}

} // namespace hl
