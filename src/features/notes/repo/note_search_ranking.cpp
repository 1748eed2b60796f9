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

bool isAsciiWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isBoundary(const QString &text, qsizetype at)
{
    const bool before = at > 0 && isAsciiWord(text.at(at - 1));
    const bool after = at < text.size() && isAsciiWord(text.at(at));
    return before != after;
}

// `needle` between two word boundaries, where a word character is an ASCII letter, digit or '_'.
bool containsAsWord(const QString &text, const QString &needle)
{
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        if (isBoundary(text, at) && isBoundary(text, at + needle.size()))
            return true;
        if (at >= text.size())
            break;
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
    : m_keyword(trimmed(keyword))
    , m_keywordLowered(lowered(m_keyword))
    , m_keywordWithoutSpacesLowered(lowered(withoutWhiteSpace(m_keyword)))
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
    Texts texts;
    texts.titleWithoutSpaces = withoutWhiteSpace(title);
    texts.contentWithoutSpaces = withoutWhiteSpace(content);
    texts.titleCompact = lowered(texts.titleWithoutSpaces);
    texts.contentCompact = lowered(texts.contentWithoutSpaces);
    texts.titleAndContent = lowered(title + u' ' + content);
    return texts;
}

bool NoteSearchRanking::containsUserQuery(const QString &title, const QString &content) const
{
    return answersQuestion(textsOf(title, content));
}

bool NoteSearchRanking::answersQuestion(const Texts &texts) const
{
    if (texts.titleCompact.contains(m_queryWithoutSpacesLowered) ||
        texts.contentCompact.contains(m_queryWithoutSpacesLowered))
        return true;
    if (m_queryWords.isEmpty())
        return false;
    const auto found = std::count_if(m_queryWords.cbegin(), m_queryWords.cend(), [&](const QString &word) {
        return texts.titleAndContent.contains(word);
    });
    return double(found) / double(m_queryWords.size()) >= 0.3;
}

bool NoteSearchRanking::keeps(const QString &title, const QString &content, const Texts &texts) const
{
    // The blank-free tests first: they are cheap, and a text that holds the keyword as a word holds
    // it with the blanks removed as well, so the word test only decides what they do not.
    return texts.titleCompact.contains(m_keywordWithoutSpacesLowered) ||
           texts.contentCompact.contains(m_keywordWithoutSpacesLowered) ||
           containsAsWord(lowered(title), m_keywordLowered) ||
           containsAsWord(lowered(content), m_keywordLowered) || answersQuestion(texts);
}

bool NoteSearchRanking::keeps(const QJsonObject &row) const
{
    const QString title = titleOf(row);
    const QString content = document::contentText(row.value(QStringLiteral("content")));
    return keeps(title, content, textsOf(title, content));
}

double NoteSearchRanking::score(const Texts &texts) const
{
    // Each side reaches the measure as one word, so these are 1.0 for the same word and 0.0 otherwise.
    const double t = !texts.titleWithoutSpaces.isEmpty() && !m_queryWithoutSpaces.isEmpty()
                         ? m_similarity.check(m_similarity.wordsOf(texts.titleWithoutSpaces), m_queryBag)
                               .similarity
                         : 0.0;
    const double c = !texts.contentWithoutSpaces.isEmpty() && !m_queryWithoutSpaces.isEmpty()
                         ? m_similarity.check(m_similarity.wordsOf(texts.contentWithoutSpaces), m_queryBag)
                               .similarity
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
        if (keeps(title, content, texts))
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
