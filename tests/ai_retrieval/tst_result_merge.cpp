/*
 * Checks how the rows found by several search queries become one ranked list. Rows that stand for
 * the same chunk are merged by id, or by content when they have none, and the list is ordered by
 * the number of queries that found a chunk, then by its best similarity, then by its mean. The
 * inputs are built by hand, so no database or server takes part.
 */
#include "features/ai/services/space_vector_store_service.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// An undefined id gives a row without the key at all, which is the case that merges by content.
QJsonObject hit(const QJsonValue &id, const QString &content, double similarity)
{
    QJsonObject row{{"content", content}, {"similarity", similarity}, {"space_title", "S"}};
    if (!id.isUndefined())
        row.insert("id", id);
    return row;
}

QStringList contents(const QList<QJsonObject> &rows)
{
    QStringList list;
    for (const QJsonObject &row : rows)
        list << row.value("content").toString();
    return list;
}

} // namespace

class ResultMergeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chunksFoundByMoreQueriesComeFirst()
    {
        // Chunk 42 is found twice, at 0.8 and 0.6: count 2, maximum 0.8, mean 0.7. It goes ahead
        // of "strong" with its 0.99 because the count is compared first.
        const QList<hl::QuerySearchResult> results{
            hl::QuerySearchResult::of("q1", {hit(7, "strong", 0.99), hit(42, "shared", 0.8)}),
            hl::QuerySearchResult::of("q2", {hit(42, "shared", 0.6), hit(8, "weak", 0.3)}),
        };
        const hl::MultiQueryResult decomposition{{"q1", "q2"}, "multiple", "two sides"};

        const QList<QJsonObject> merged =
            hl::SpaceVectorStoreService::_combineAndDeduplicateResults(results, decomposition);

        QCOMPARE(contents(merged), QStringList({"shared", "strong", "weak"}));
        const QJsonObject &shared = merged.first();
        QCOMPARE(shared.value("id").toInt(), 42);
        QCOMPARE(shared.value("matched_queries").toArray(), QJsonArray({"q1", "q2"}));
        QCOMPARE(shared.value("query_count").toInt(), 2);
        QCOMPARE(shared.value("max_similarity").toDouble(), 0.8);
        QCOMPARE(shared.value("avg_similarity").toDouble(), 0.7);
        QCOMPARE(shared.value("similarity").toDouble(), 0.8); // the first row found is kept
        QCOMPARE(shared.value("space_title").toString(), QStringLiteral("S"));
        for (const QJsonObject &row : merged) {
            // This holds for "weak" too, which only q2 found: the value is the first query of the
            // decomposition, not the one that matched.
            QCOMPARE(row.value("original_query").toString(), QStringLiteral("q1"));
            QCOMPARE(row.value("search_strategy").toString(), QStringLiteral("multiple"));
            QCOMPARE(row.value("decomposition_reasoning").toString(), QStringLiteral("two sides"));
        }
    }

    void rowsWithoutIdMergeByContentAndRepeatedQueriesCountTwice()
    {
        const QList<hl::QuerySearchResult> results{
            hl::QuerySearchResult::of("same", {hit(QJsonValue::Undefined, "no id", 0.5)}),
            hl::QuerySearchResult::of("same",
                                      {hit(QJsonValue::Undefined, "no id", 0.7), hit("9", "text id", 0.9)}),
        };
        const QList<QJsonObject> merged = hl::SpaceVectorStoreService::_combineAndDeduplicateResults(
            results, {{"same", "same"}, "multiple", ""});

        // Two hits of at most 0.7 outrank a single one of 0.9.
        QCOMPARE(contents(merged), QStringList({"no id", "text id"}));
        QCOMPARE(merged.first().value("matched_queries").toArray(), QJsonArray({"same", "same"}));
        QCOMPARE(merged.first().value("max_similarity").toDouble(), 0.7);
        // The merged row keeps the similarity of its first hit; the better 0.7 shows only in
        // max_similarity.
        QCOMPARE(merged.first().value("similarity").toDouble(), 0.5);
    }

    void tiesFallToTheMeanSimilarity()
    {
        // Both chunks have two hits and a maximum of 0.9, so the means decide: 0.85 for "steady"
        // against 0.5 for "uneven".
        const QList<hl::QuerySearchResult> results{
            hl::QuerySearchResult::of("a", {hit(1, "steady", 0.9), hit(2, "uneven", 0.9)}),
            hl::QuerySearchResult::of("b", {hit(2, "uneven", 0.1), hit(1, "steady", 0.8)}),
        };
        const QList<QJsonObject> merged =
            hl::SpaceVectorStoreService::_combineAndDeduplicateResults(results, {{"a", "b"}, "multiple", ""});
        QCOMPARE(contents(merged), QStringList({"steady", "uneven"}));
    }

    void averageCountsMissingSimilarityAsZero()
    {
        const hl::QuerySearchResult result =
            hl::QuerySearchResult::of("q", {hit(1, "a", 0.9), QJsonObject{{"id", 2}, {"content", "b"}}});
        // The row without a similarity still counts in the divisor: (0.9 + 0) / 2 = 0.45.
        QCOMPARE(result.averageSimilarity, 0.45);
        // No rows give 0.0, not the result of a division by zero.
        QCOMPARE(hl::QuerySearchResult::of("q", {}).averageSimilarity, 0.0);
    }
};

HL_REGISTER_TEST(ResultMergeTest);
#include "tst_result_merge.moc"
