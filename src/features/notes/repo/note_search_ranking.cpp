#include "features/notes/repo/note_search_ranking.h"

#include "base/error/app_exception.h"
#include "base/text/pattern_text.h"
#include "document/content_text.h"
#include "document/similarity/text_similarity.h"
#include "features/notes/repo/counted_likes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringView>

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

QString titleOf(const QJsonObject &row)
{
    const QJsonValue title = row.value(QStringLiteral("title"));
    if (!title.isString())
        throw AppException(QStringLiteral("A note came without a text title."));
    return title.toString();
}

} // namespace

NoteSearchRanking::NoteSearchRanking(QString keyword, QString userQuery, const TextSimilarity &similarity)
    : m_keywordWithoutSpacesLowered(lowered(withoutWhiteSpace(keyword)))
    , m_queryWithoutSpaces(withoutWhiteSpace(userQuery))
    , m_queryWithoutSpacesLowered(lowered(m_queryWithoutSpaces))
    , m_queryWords(splitAtWhiteSpace(lowered(userQuery)))
    , m_similarity(similarity)
    , m_queryBag(similarity.wordsOf(m_queryWithoutSpaces))
{
    m_queryWords.removeIf([](const QString &word) { return particles.contains(word); });
}

NoteSearchRanking::Texts NoteSearchRanking::textsOf(const QString &title, const QString &content) const
{
    return Texts{.title = lowered(title), .content = lowered(content)};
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
    const auto found = std::count_if(m_queryWords.cbegin(), m_queryWords.cend(), [&](const QString &word) {
        return texts.title.contains(word) || texts.content.contains(word);
    });
    return double(found) / double(m_queryWords.size()) >= 0.3;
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
    const QString title = titleOf(row);
    const QString content = document::contentText(row.value(QStringLiteral("content")));
    return keeps(textsOf(title, content));
}

double NoteSearchRanking::score(const Texts &texts) const
{
    // Each side reaches the measure as one word, so these are 1.0 for the same word and 0.0 otherwise.
    // The measure lowers what it reads, so the lowered forms score as the texts themselves would.
    const QString titleCompact = withoutWhiteSpace(texts.title);
    const QString contentCompact = withoutWhiteSpace(texts.content);
    const double t = !titleCompact.isEmpty() && !m_queryWithoutSpaces.isEmpty()
                         ? m_similarity.check(m_similarity.wordsOf(titleCompact), m_queryBag).similarity
                         : 0.0;
    const double c = !contentCompact.isEmpty() && !m_queryWithoutSpaces.isEmpty()
                         ? m_similarity.check(m_similarity.wordsOf(contentCompact), m_queryBag).similarity
                         : 0.0;
    return 0.3 * t + 0.7 * c + 0.2;
}

QList<NoteSearchRanking::Scored> NoteSearchRanking::keptNotes(const QJsonArray &rows) const
{
    QList<Scored> kept;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString title = titleOf(row);
        const QString content = document::contentText(row.value(QStringLiteral("content")));
        const Texts texts = textsOf(title, content);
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
