// NoteRepository::searchNotes: the backend half of the keyword search (see NoteSearchRanking for the
// local half).
#include "backend/rest/condition.h"
#include "backend/supabase_client.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/notes/repo/counted_likes.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/repo/note_search_patterns.h"
#include "features/notes/repo/note_search_ranking.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>

namespace hl {

using backend::Condition;
using backend::RestQuery;

namespace {

const QString titleColumn = QStringLiteral("title");
// The insert text of a document's first operation: the backend sees no further.
const QString firstInsertColumn = QStringLiteral("content->0->>insert");

QList<Condition> readableByUser(const QString &userId)
{
    return {Condition::eq(QStringLiteral("is_shared"), true),
            Condition::eq(QStringLiteral("creator_id"), userId)};
}

// Title or first text matching any of the patterns, each value quoted by the builder.
QList<Condition> matchingAny(const QStringList &patterns)
{
    QList<Condition> conditions;
    for (const QString &pattern : patterns) {
        conditions.append(Condition::ilike(titleColumn, pattern));
        conditions.append(Condition::ilike(firstInsertColumn, pattern));
    }
    return conditions;
}

struct RankingOutcome
{
    NoteSearchRanking::Result result;
    std::exception_ptr failure;
};

QString rowsText(const QJsonArray &rows)
{
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

} // namespace

QCoro::Task<QList<NoteModel>> NoteRepository::searchNotes(QString keyword, QString userQuery,
                                                          QString userId) const
{
    try {
        co_return co_await runSearch(keyword, userQuery, userId);
    } catch (const std::exception &) {
        printLine(QStringLiteral("Error in note search: ") + errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<QJsonArray> NoteRepository::notesKeptBySearch(QString keyword, QString userQuery,
                                                         QString userId) const
{
    const NoteSearchRanking terms(keyword, userQuery, m_similarity);
    const QJsonObject args{{QStringLiteral("user_id_param"), userId},
                           {QStringLiteral("keyword_compact"), terms.keywordCompact()},
                           {QStringLiteral("question_compact"), terms.questionCompact()},
                           {QStringLiteral("question_words"), QJsonArray::fromStringList(terms.questionWords())}};
    const backend::RpcCall call = client().rpc(QStringLiteral("notes_kept_by_search"), args);
    const QJsonValue rows = co_await call;
    co_return rows.toArray();
}

QCoro::Task<QList<NoteModel>> NoteRepository::runSearch(QString keyword, QString userQuery,
                                                        QString userId) const
{
    const NoteSearchPatterns patterns = NoteSearchPatterns::forKeyword(keyword);
    printLine(u"Search patterns: Original: " + patterns.contains + u", NoSpace: %" +
              patterns.keywordWithoutSpaces + u"%, Flexible: " + patterns.flexible);
    const QList<Condition> access = readableByUser(userId);

    const QList<Condition> asWord = matchingAny(patterns.words);
    RestQuery first = table(QStringLiteral("notes")).select(notesWithLikesColumns());
    first.orFilter(access).orFilter(asWord);
    QJsonArray candidates = co_await first;

    if (candidates.size() < 3) {
        const QList<Condition> loosely = matchingAny({patterns.contains, patterns.flexible});
        RestQuery second = table(QStringLiteral("notes")).select(notesWithLikesColumns());
        second.orFilter(access).orFilter(loosely);
        const QJsonArray more = co_await second;
        QSet<QString> seen;
        for (const QJsonValue &row : std::as_const(candidates))
            seen.insert(row.toObject().value(QStringLiteral("id")).toString());
        for (const QJsonValue &row : more) {
            if (!seen.contains(row.toObject().value(QStringLiteral("id")).toString()))
                candidates.append(row);
        }
    }
    printLine(QStringLiteral("////// Search Note response (first query)////"));
    printLine(rowsText(candidates));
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
