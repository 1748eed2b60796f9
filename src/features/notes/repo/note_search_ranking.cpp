#include "features/notes/repo/note_search_ranking.h"

#include "base/error/app_exception.h"
#include "base/text/pattern_text.h"
#include "document/content_text.h"
#include "document/similarity/text_similarity.h"
#include "document/text_form.h"
#include "features/notes/repo/counted_likes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <vector>

namespace hl {

using namespace pattern_text;

namespace {

// How many notes a search returns.
constexpr qsizetype rankedNotesShown = 10;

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
            // The needle holds no white space, so only a character unlike it is asked about.
            const QChar c = text[next];
            if (c == needle[matched])
                ++matched;
            else if (!isWhiteSpace(c))
                break;
        }
        if (matched == needle.size())
            return true;
    }
    return false;
}

QStringList withoutParticles(QStringList words)
{
    words.removeIf([](const QString &word) { return particles.contains(word); });
    return words;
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

// Lowers `count` characters of ASCII, A to Z being all that changes, without a branch per character.
void lowerAsciiForSearch(const char16_t *in, char16_t *out, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        out[i] = char16_t(in[i] + (char16_t(in[i] - u'A') < 26 ? u'a' - u'A' : 0));
}

bool isAsciiForSearch(const char16_t *in, qsizetype count)
{
    char16_t all = 0;
    for (qsizetype i = 0; i < count; ++i)
        all |= in[i];
    return all < 0x80;
}

// Writes `text` lowered as pattern_text::lowered does over `buffer` from `from` on, so one note after
// another reuses its memory. Going through the case tables costs most of a search over many notes; only
// A to Z change in ASCII and nothing in Hangul, so this does without them and gives up (false) on a
// text holding anything else. Runs of ASCII go a block at a time.
bool writeLoweredWithoutTables(QStringView text, qsizetype from, QString &buffer)
{
    constexpr qsizetype block = 16;
    const qsizetype size = text.size();
    buffer.resize(from + size);
    const char16_t *in = text.utf16();
    char16_t *out = reinterpret_cast<char16_t *>(buffer.data()) + from;
    for (qsizetype start = 0; start < size; start += block) {
        const qsizetype count = std::min(block, size - start);
        if (isAsciiForSearch(in + start, count)) {
            lowerAsciiForSearch(in + start, out + start, count);
            continue;
        }
        for (qsizetype i = start; i < start + count; ++i) {
            const char16_t c = in[i];
            if (c >= u'A' && c <= u'Z')
                out[i] = char16_t(c + (u'a' - u'A'));
            else if (isCaselessForSearch(c))
                out[i] = c;
            else
                return false;
        }
    }
    return true;
}

// `text` lowered into `buffer`.
void lowerForSearch(const QString &text, QString &buffer)
{
    if (!writeLoweredWithoutTables(text, 0, buffer))
        buffer = lowered(text);
}

// A stored document's content text, lowered into `buffer`. The inserts of a delta list are lowered one
// after the other straight into it, never joined into a text of their own first.
void lowerContentForSearch(const QJsonValue &content, QString &buffer)
{
    if (content.isArray()) {
        buffer.resize(0);
        const QJsonArray operations = content.toArray();
        bool withoutTables = true;
        for (const QJsonValue &operation : operations) {
            if (!operation.isObject())
                continue;
            const QJsonObject map = operation.toObject();
            const auto insert = map.constFind(QLatin1StringView("insert"));
            if (insert == map.constEnd())
                continue;
            withoutTables = writeLoweredWithoutTables(document::textForm(*insert), buffer.size(), buffer);
            if (!withoutTables)
                break;
        }
        if (withoutTables)
            return;
    }
    lowerForSearch(document::contentText(content), buffer);
}

} // namespace

NoteSearchRanking::NoteSearchRanking(QString keyword, QString userQuery, const TextSimilarity &similarity)
    : m_keywordWithoutSpacesLowered(lowered(withoutWhiteSpace(keyword)))
    , m_queryWithoutSpacesLowered(lowered(withoutWhiteSpace(userQuery)))
    , m_queryWords(withoutParticles(splitAtWhiteSpace(lowered(userQuery))))
    , m_queryWordFinder(m_queryWords)
    , m_queryHasText(!m_queryWithoutSpacesLowered.isEmpty())
    , m_queryMeasuredWord(measuredWordOf(m_queryWithoutSpacesLowered))
{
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
    const QJsonValue title = row.value(QLatin1StringView("title"));
    if (!title.isString())
        throw AppException(QStringLiteral("A note came without a text title."));
    lowerForSearch(title.toString(), texts.title);
    lowerContentForSearch(row.value(QLatin1StringView("content")), texts.content);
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
    return !m_queryWordFinder.isEmpty() && m_queryWordFinder.shareFoundIn(texts.title, texts.content);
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

NoteSearchRanking::Result NoteSearchRanking::rank(const QJsonArray &rows) const
{
    // The best so far, best first. A note goes below those of its score met before it, so equal
    // scores keep the order the backend gave them; nothing is kept of the others but their count.
    std::vector<Scored> best;
    best.reserve(rankedNotesShown + 1);
    qsizetype keptCount = 0;
    // Filled anew for each note, keeping the memory of the longest so far.
    Texts texts;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        lowerInto(row, texts);
        if (!keeps(texts))
            continue;
        ++keptCount;
        // Only the best are built into notes, but every kept row must read as one.
        NoteModel::checkJsonWithLikes(row, countedLikes(row));
        const double rowScore = score(texts);
        if (qsizetype(best.size()) == rankedNotesShown && rowScore <= best.back().score)
            continue;
        const auto place = std::upper_bound(best.begin(), best.end(), rowScore,
                                            [](double s, const Scored &kept) { return s > kept.score; });
        best.insert(place, Scored{row, rowScore});
        if (qsizetype(best.size()) > rankedNotesShown)
            best.pop_back();
    }
    Result result{.notes = {}, .keptCount = keptCount};
    for (const Scored &kept : best)
        result.notes.append(noteWithCountedLikes(kept.row));
    return result;
}

} // namespace hl
