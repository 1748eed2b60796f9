#include "features/notes/repo/note_search_ranking.h"

#include "base/error/app_exception.h"
#include "base/text/pattern_text.h"
#include "document/content_text.h"
#include "document/similarity/text_similarity.h"
#include "features/notes/repo/counted_likes.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace hl {

using namespace pattern_text;

namespace {

// Words of a question that carry no meaning of their own.
const QStringList particles{QStringLiteral("의"), QStringLiteral("이"), QStringLiteral("가"),
                            QStringLiteral("을"), QStringLiteral("를"), QStringLiteral("에"),
                            QStringLiteral("는"), QStringLiteral("과"), QStringLiteral("및")};

// Whether `needle`, which holds no white space, is part of `text` once the text's white space is
// dropped; found without making that copy of the text.
bool holdsIgnoringWhiteSpace(QStringView text, QStringView needle)
{
    if (needle.isEmpty())
        return true;
    const QChar first = needle.front();
    for (qsizetype at = text.indexOf(first); at >= 0; at = text.indexOf(first, at + 1)) {
        qsizetype matched = 1;
        for (qsizetype next = at + 1; matched < needle.size() && next < text.size(); ++next) {
            const QChar c = text[next];
            if (isWhiteSpace(c))
                continue;
            if (c != needle[matched])
                break;
            ++matched;
        }
        if (matched == needle.size())
            return true;
    }
    return false;
}

bool holdsAnythingButWhiteSpace(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !isWhiteSpace(c); });
}

bool isMeasuredCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The one word the similarity measure reads in a lowered text without white space: its ASCII word
// characters, everything else dropped.
QString measuredWordOf(QStringView lowered)
{
    QString word;
    for (const QChar c : lowered) {
        if (isMeasuredCharacter(c.unicode()))
            word.append(c);
    }
    return word;
}

// Whether the measure reads `word` in `lowered`, compared as it goes rather than built first.
bool measureReadsAs(QStringView lowered, QStringView word)
{
    qsizetype at = 0;
    for (const QChar c : lowered) {
        if (!isMeasuredCharacter(c.unicode()))
            continue;
        if (at == word.size() || word[at] != c)
            return false;
        ++at;
    }
    return at == word.size();
}

// Whether lowering leaves the character as it is, told without the case tables for what notes are
// mostly made of: ASCII other than A to Z, and Hangul, CJK ideographs and their punctuation.
bool isCaselessForSearch(char16_t c)
{
    if (c < 0x80)
        return c < u'A' || c > u'Z';
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0x3130 && c <= 0x318F) || (c >= 0x4E00 && c <= 0x9FFF);
}

// `text` lowered as pattern_text::lowered does, written over `buffer` so one note after another reuses
// its memory. Going through the case tables costs most of a search over many notes; only A to Z change
// in ASCII and nothing in Hangul, so the tables are asked only for a text holding anything else.
void lowerForSearch(const QString &text, QString &buffer)
{
    const qsizetype size = text.size();
    buffer.resize(size);
    const QChar *in = text.constData();
    char16_t *out = reinterpret_cast<char16_t *>(buffer.data());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i].unicode();
        if (c >= u'A' && c <= u'Z') {
            out[i] = char16_t(c + (u'a' - u'A'));
        } else if (isCaselessForSearch(c)) {
            out[i] = c;
        } else {
            buffer = lowered(text);
            return;
        }
    }
}

// The fewest of `total` words whose share reaches 30 %, by the same division the rule is stated in.
qsizetype wordsForQuestionShare(qsizetype total)
{
    qsizetype found = 1;
    while (found < total && double(found) / double(total) < 0.3)
        ++found;
    return found;
}

} // namespace

NoteSearchRanking::NoteSearchRanking(QString keyword, QString userQuery, const TextSimilarity &similarity)
    : m_keywordWithoutSpacesLowered(lowered(withoutWhiteSpace(keyword)))
    , m_queryWithoutSpacesLowered(lowered(withoutWhiteSpace(userQuery)))
    , m_queryWords(splitAtWhiteSpace(lowered(userQuery)))
    , m_queryHasText(!m_queryWithoutSpacesLowered.isEmpty())
    , m_queryMeasuredWord(measuredWordOf(m_queryWithoutSpacesLowered))
{
    m_queryWords.removeIf([](const QString &word) { return particles.contains(word); });
    m_queryWordsNeeded = wordsForQuestionShare(m_queryWords.size());
    // Without white space a text reaches the measure as a single word, so a note's title or content
    // scores this when the measure reads the question's word in it, and 0 (no word shared) otherwise.
    const WordCounts queryBag = similarity.wordsOf(m_queryWithoutSpacesLowered);
    m_sameWordSimilarity = similarity.check(queryBag, queryBag).similarity;
}

void NoteSearchRanking::lowerInto(const QString &title, const QString &content, Texts &texts)
{
    lowerForSearch(title, texts.title);
    lowerForSearch(content, texts.content);
}

void NoteSearchRanking::lowerInto(const QJsonObject &row, Texts &texts)
{
    const QJsonValue title = row.value(QStringLiteral("title"));
    if (!title.isString())
        throw AppException(QStringLiteral("A note came without a text title."));
    lowerInto(title.toString(), document::contentText(row.value(QStringLiteral("content"))), texts);
}

NoteSearchRanking::Texts NoteSearchRanking::textsOf(const QString &title, const QString &content)
{
    Texts texts;
    lowerInto(title, content, texts);
    return texts;
}

bool NoteSearchRanking::containsUserQuery(const QString &title, const QString &content) const
{
    return answersQuestion(textsOf(title, content));
}

bool NoteSearchRanking::answersQuestion(const Texts &texts) const
{
    if (holdsIgnoringWhiteSpace(texts.title, m_queryWithoutSpacesLowered) ||
        holdsIgnoringWhiteSpace(texts.content, m_queryWithoutSpacesLowered))
        return true;
    if (m_queryWords.isEmpty())
        return false;
    // A word holds no white space, so it is in "title content" exactly when it is in one of the two.
    // The count stops as soon as the share is reached, or can no longer be.
    qsizetype found = 0;
    qsizetype left = m_queryWords.size();
    for (const QString &word : m_queryWords) {
        --left;
        if (texts.title.contains(word) || texts.content.contains(word)) {
            if (++found == m_queryWordsNeeded)
                return true;
        } else if (found + left < m_queryWordsNeeded) {
            return false;
        }
    }
    return false;
}

bool NoteSearchRanking::keeps(const Texts &texts) const
{
    // A text holding the keyword as a word holds it with the blanks removed too, so the blank-free
    // test answers for both.
    return holdsIgnoringWhiteSpace(texts.title, m_keywordWithoutSpacesLowered) ||
           holdsIgnoringWhiteSpace(texts.content, m_keywordWithoutSpacesLowered) || answersQuestion(texts);
}

bool NoteSearchRanking::keeps(const QJsonObject &row) const
{
    Texts texts;
    lowerInto(row, texts);
    return keeps(texts);
}

double NoteSearchRanking::similarityToQuestion(QStringView lowered) const
{
    if (!m_queryHasText || !holdsAnythingButWhiteSpace(lowered))
        return 0.0;
    // The measure lowers what it reads, so the lowered text scores as the text itself would.
    return measureReadsAs(lowered, m_queryMeasuredWord) ? m_sameWordSimilarity : 0.0;
}

double NoteSearchRanking::score(const Texts &texts) const
{
    return 0.3 * similarityToQuestion(texts.title) + 0.7 * similarityToQuestion(texts.content) + 0.2;
}

double NoteSearchRanking::score(const QString &title, const QString &content) const
{
    return score(textsOf(title, content));
}

QList<NoteSearchRanking::Scored> NoteSearchRanking::keptNotes(const QJsonArray &rows) const
{
    QList<Scored> kept;
    // Filled anew for each note, keeping the memory of the longest so far.
    Texts texts;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        lowerInto(row, texts);
        if (keeps(texts))
            kept.append(Scored{noteWithCountedLikes(row), score(texts)});
    }
    return kept;
}

NoteSearchRanking::Result NoteSearchRanking::rank(const QJsonArray &rows) const
{
    QList<Scored> kept = keptNotes(rows);
    // Stable, so notes of equal score keep the order the backend gave them.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Scored &a, const Scored &b) { return a.score > b.score; });
    Result result{.notes = {}, .keptCount = kept.size()};
    for (qsizetype i = 0; i < kept.size() && i < 10; ++i)
        result.notes.append(kept.at(i).note);
    return result;
}

} // namespace hl
