// NoteRepository::searchNotes: the backend half of the keyword search (see NoteSearchRanking for the
// local half).
#include "backend/rest/all_rows.h"
#include "backend/supabase_client.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/repo/note_search_patterns.h"
#include "features/notes/repo/note_search_ranking.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>

namespace hl {

namespace {

struct RankingOutcome
{
    NoteSearchRanking::Result result;
    std::exception_ptr failure;
};

// The found notes by id: their titles and texts (private ones among them) stay out of the log.
QString rowIdsText(const QJsonArray &rows)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (const QJsonValue &row : rows)
        ids << row.toObject().value(QLatin1String("id")).toString();
    return u"ids: " + ids.join(u", ");
}

} // namespace

QCoro::Task<QList<NoteModel>> NoteRepository::searchNotes(QString keyword, QString userQuery,
                                                          QString userId) const
{
    try {
        co_return co_await runSearch(keyword, userQuery, userId);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Error in note search: ") + errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<QJsonArray> NoteRepository::notesMatchingSearch(QString keyword, QString userId) const
{
    const NoteSearchPatterns patterns = NoteSearchPatterns::forKeyword(keyword);
    const QJsonObject args{
        {QStringLiteral("user_id_param"), userId},
        {QStringLiteral("word_patterns"), QJsonArray::fromStringList(patterns.words)},
        {QStringLiteral("loose_patterns"), QJsonArray{patterns.contains, patterns.flexible}}};
    // A long answer comes page by page, as a long table read does.
    QCoro::Task<QJsonArray> reading =
        backend::readAllRows(client().rpc(QStringLiteral("notes_matching_search"), args));
    co_return co_await reading;
}

QCoro::Task<QJsonArray> NoteRepository::notesKeptBySearch(QString keyword, QString userQuery,
                                                          QString userId) const
{
    const NoteSearchRanking terms(keyword, userQuery, m_similarity);
    const QJsonObject args{
        {QStringLiteral("user_id_param"), userId},
        {QStringLiteral("keyword_compact"), terms.keywordCompact()},
        {QStringLiteral("question_compact"), terms.questionCompact()},
        {QStringLiteral("question_words"), QJsonArray::fromStringList(terms.questionWords())}};
    QCoro::Task<QJsonArray> reading =
        backend::readAllRows(client().rpc(QStringLiteral("notes_kept_by_search"), args));
    co_return co_await reading;
}

QCoro::Task<QList<NoteModel>> NoteRepository::runSearch(QString keyword, QString userQuery,
                                                        QString userId) const
{
    const NoteSearchPatterns patterns = NoteSearchPatterns::forKeyword(keyword);
    printLine(u"Search patterns: Original: " + patterns.contains + u", NoSpace: %" +
              patterns.keywordWithoutSpaces + u"%, Flexible: " + patterns.flexible);

    QJsonArray candidates = co_await notesMatchingSearch(keyword, userId);
    printLine(QStringLiteral("////// Search Note response (first query)////"));
    printLine(rowIdsText(candidates));
    printLine(QString::number(candidates.size()));

    if (candidates.isEmpty()) {
        // Every readable note is a candidate now: only those the ranking would keep travel.
        candidates = co_await notesKeptBySearch(keyword, userQuery, userId);
        printLine(QStringLiteral("////// Search Note response (second query - all notes)////"));
        printLine(u"Total notes to filter: " + QString::number(candidates.size()));
    }

    // Ranking thousands of loaded notes stalls a frame for hundreds of milliseconds: it runs on a
    // worker, with copies of everything it reads. Its failure comes back here whole.
    QFuture<RankingOutcome> ranked =
        QtConcurrent::run([candidates, keyword, userQuery, similarity = m_similarity] {
            RankingOutcome outcome;
            try {
                outcome.result = NoteSearchRanking(keyword, userQuery, similarity).rank(candidates);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            return outcome;
        });
    const RankingOutcome outcome = co_await ranked;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    const NoteSearchRanking::Result &result = outcome.result;
    printLine(QStringLiteral("////// Filtered Notes count ////"));
    printLine(QString::number(result.keptCount));
    co_return result.notes;
}

} // namespace hl
