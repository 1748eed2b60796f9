/*
 * Checks how StreamList merges changes into the rows it holds, with no backend involved. JSON
 * literals become rows and change payloads, go in through replace(), apply() or replaceMatching(),
 * and the visible ids are compared with the expected ones. takeChanges() is tested as the second
 * way out: it hands over what happened since it was last called, either as single row changes or
 * as the whole list. After replace() it reports the whole list, so a test takes that report first
 * to see later changes row by row.
 */
#include "backend/realtime/stream_list.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;
using hl::backend::StreamList;
using hl::backend::StreamQuery;

namespace {

// Malformed JSON gives an empty array instead of an error, so a typo in a literal shows up as
// missing rows.
QJsonArray rowsFrom(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// "I {...}", "U {...}" or "D {...}": an insert, update or delete carrying that record.
PostgresChangePayload changeFrom(const QString &text)
{
    PostgresChangePayload change;
    const QJsonObject record = QJsonDocument::fromJson(text.mid(2).toUtf8()).object();
    switch (text.at(0).toLatin1()) {
    case 'I':
        change.eventType = PostgresChangeEvent::Insert;
        change.newRecord = record;
        break;
    case 'U':
        change.eventType = PostgresChangeEvent::Update;
        change.newRecord = record;
        break;
    default:
        change.eventType = PostgresChangeEvent::Delete;
        change.oldRecord = record;
    }
    return change;
}

// Goes through QVariant because the ids are JSON numbers, for which QJsonValue::toString() would
// return an empty text.
QStringList idsOf(const QJsonArray &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids << row.toObject().value(QStringLiteral("id")).toVariant().toString();
    return ids;
}

// Each index refers to the list as the changes before it left it, so they must be applied in
// order. `rows` is a copy and the caller's array stays as it was.
QJsonArray replayedOnto(QJsonArray rows, const QList<hl::backend::RowChange> &changes)
{
    for (const hl::backend::RowChange &change : changes) {
        switch (change.kind) {
        case hl::backend::RowChange::Kind::Insert:
            rows.insert(change.row, change.record);
            break;
        case hl::backend::RowChange::Kind::Update:
            rows.replace(change.row, change.record);
            break;
        case hl::backend::RowChange::Kind::Remove:
            rows.removeAt(change.row);
            break;
        }
    }
    return rows;
}

} // namespace

class StreamListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appliesChanges_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QString>("orderColumn"); // empty: no order; "+col" ascending, "-col" descending
        QTest::addColumn<int>("limit");           // 0: none
        QTest::addColumn<QStringList>("changes");
        // What apply() returns for each entry of `changes`, in the same order.
        QTest::addColumn<QList<bool>>("changed");
        QTest::addColumn<QStringList>("shown");

        // The values of `n` are 10, 30, 20, so the given order, ascending (1, 3, 2) and descending
        // (2, 3, 1) can all be told apart.
        const QByteArray three = R"([{"id":1,"n":10},{"id":2,"n":30},{"id":3,"n":20}])";
        QTest::newRow("insert appends without order")
            << three << "" << 0 << QStringList{R"(I {"id":4,"n":5})"} << QList<bool>{true}
            << QStringList{"1", "2", "3", "4"};
        // 25 falls between the 30 of row 2 and the 20 of row 3.
        QTest::newRow("descending by default order")
            << three << "-n" << 0 << QStringList{R"(I {"id":4,"n":25})"} << QList<bool>{true}
            << QStringList{"2", "4", "3", "1"};
        // Row 2 drops from 30 to 0 and moves to the front, so an update has to sort again and not
        // only replace.
        QTest::newRow("ascending order") << three << "+n" << 0 << QStringList{R"(U {"id":2,"n":0})"}
                                         << QList<bool>{true} << QStringList{"2", "1", "3"};
        QTest::newRow("update replaces by key") << three << "" << 0 << QStringList{R"(U {"id":3,"n":99})"}
                                                << QList<bool>{true} << QStringList{"1", "2", "3"};
        QTest::newRow("update of an unknown row appends")
            << three << "" << 0 << QStringList{R"(U {"id":9,"n":1})"} << QList<bool>{true}
            << QStringList{"1", "2", "3", "9"};
        QTest::newRow("same update twice changes once")
            << three << "" << 0 << QStringList{R"(U {"id":1,"n":11})", R"(U {"id":1,"n":11})"}
            << QList<bool>{true, false} << QStringList{"1", "2", "3"};
        // The record equals the one already held, so nothing changes and apply() returns false.
        QTest::newRow("replayed insert does not duplicate")
            << three << "" << 0 << QStringList{R"(I {"id":2,"n":30})"} << QList<bool>{false}
            << QStringList{"1", "2", "3"};
        QTest::newRow("delete by key only")
            << three << "" << 0 << QStringList{R"(D {"id":2})"} << QList<bool>{true} << QStringList{"1", "3"};
        QTest::newRow("delete of an unknown row is no change")
            << three << "" << 0 << QStringList{R"(D {"id":7})"} << QList<bool>{false}
            << QStringList{"1", "2", "3"};
        // `n` is 10 as in row 1, but without the key column that must not pick the row.
        QTest::newRow("change without its key is ignored")
            << three << "" << 0 << QStringList{R"(D {"n":10})"} << QList<bool>{false}
            << QStringList{"1", "2", "3"};
        QTest::newRow("key spelled as double matches") << three << "" << 0 << QStringList{R"(D {"id":1.0})"}
                                                       << QList<bool>{true} << QStringList{"2", "3"};
        // The new row sorts last and stays behind the limit, so the visible rows are the same, yet
        // apply() returns true: its result speaks of all rows held, not only of those shown.
        QTest::newRow("limit hides the tail") << three << "-n" << 2 << QStringList{R"(I {"id":4,"n":1})"}
                                              << QList<bool>{true} << QStringList{"2", "3"};
        // Row 1 was held beyond the limit of two, so it can move up without another read.
        QTest::newRow("delete lets a hidden row back") << three << "-n" << 2 << QStringList{R"(D {"id":2})"}
                                                       << QList<bool>{true} << QStringList{"3", "1"};
        // Without any change, this shows that replace() already sorts the rows it is given.
        QTest::newRow("text order") << QByteArray(R"([{"id":1,"t":"b"},{"id":2,"t":"a"},{"id":3,"t":"c"}])")
                                    << "+t" << 0 << QStringList{} << QList<bool>{}
                                    << QStringList{"2", "1", "3"};
        // A null and a missing value rank alike, and rows 1 and 4 keep the order they came in.
        QTest::newRow("nulls last ascending")
            << QByteArray(R"([{"id":1,"n":null},{"id":2,"n":5},{"id":3,"n":1},{"id":4}])") << "+n" << 0
            << QStringList{} << QList<bool>{} << QStringList{"3", "2", "1", "4"};
        // Nulls stay last here too, so descending is not simply the ascending order reversed.
        QTest::newRow("nulls last descending")
            << QByteArray(R"([{"id":1,"n":null},{"id":2,"n":5},{"id":3,"n":1}])") << "-n" << 0
            << QStringList{} << QList<bool>{} << QStringList{"2", "3", "1"};
    }

    void appliesChanges()
    {
        QFETCH(QByteArray, initial);
        QFETCH(QString, orderColumn);
        QFETCH(int, limit);
        QFETCH(QStringList, changes);
        QFETCH(QList<bool>, changed);
        QFETCH(QStringList, shown);

        std::optional<StreamQuery::Order> order;
        if (!orderColumn.isEmpty())
            order = StreamQuery::Order{orderColumn.mid(1), orderColumn.startsWith(QLatin1Char('+'))};
        StreamList list({QStringLiteral("id")}, order, limit > 0 ? std::optional<int>(limit) : std::nullopt);
        list.replace(rowsFrom(initial.constData()));
        // The reader's copy as it stands before the changes, onto which they are replayed below.
        QJsonArray replayed = list.visibleRows();
        // Taking the report of replace() here leaves only the effects of apply() for the next
        // call.
        QVERIFY(list.takeChanges().whole);
        QList<bool> results;
        for (const QString &change : changes)
            results << list.apply(changeFrom(change));
        QCOMPARE(results, changed);
        QCOMPARE(idsOf(list.visibleRows()), shown);
        // What the list tells of its changes leads a reader's copy to the same rows.
        const hl::backend::RowChanges told = list.takeChanges();
        // Either form is accepted, since a row that moves is told as the whole list. Where nothing
        // changed, the empty change list leaves the copy as it was.
        if (told.whole)
            replayed = told.rows;
        else
            replayed = replayedOnto(replayed, told.changes);
        QCOMPARE(replayed, list.visibleRows());
    }

    // A long conversation grows, is edited and shrinks by a row at a time; only the whole list read
    // again, or a row that moves, tells the whole list.
    void tellsChangesRowByRow()
    {
        StreamList list({QStringLiteral("id")}, StreamQuery::Order{QStringLiteral("n"), false}, std::nullopt);
        list.replace(rowsFrom(R"([{"id":1,"n":10},{"id":2,"n":30},{"id":3,"n":20}])"));
        QVERIFY(list.takeChanges().whole);
        // The visible ids start as 2, 3, 1. The insert goes to row 0 (4, 2, 3, 1), the update
        // finds id 3 at row 2 and keeps its `n`, and the delete takes id 1 from row 3.
        for (const char *change : {R"(I {"id":4,"n":40})", R"(U {"id":3,"n":20,"t":"x"})", R"(D {"id":1})"})
            list.apply(changeFrom(QString::fromUtf8(change)));
        const hl::backend::RowChanges told = list.takeChanges();
        QVERIFY(!told.whole);
        using Kind = hl::backend::RowChange::Kind;
        QCOMPARE(told.changes.size(), 3);
        QCOMPARE(told.changes.at(0).kind, Kind::Insert);
        QCOMPARE(told.changes.at(0).row, 0);
        QCOMPARE(told.changes.at(1).kind, Kind::Update);
        QCOMPARE(told.changes.at(1).row, 2);
        QCOMPARE(told.changes.at(2).kind, Kind::Remove);
        QCOMPARE(told.changes.at(2).row, 3);
        QVERIFY(list.takeChanges().changes.isEmpty());

        // From 40 to 0 the row moves from first to last, so the whole list is told instead of a
        // single update.
        list.apply(changeFrom(QStringLiteral(R"(U {"id":4,"n":0})")));
        QVERIFY(list.takeChanges().whole);
    }

    void compositeKeyMatchesAllColumns()
    {
        StreamList list({QStringLiteral("a"), QStringLiteral("b")}, std::nullopt, std::nullopt);
        // Both rows have the same `a`, so only `b` tells them apart.
        list.replace(rowsFrom(R"([{"id":1,"a":1,"b":"x"},{"id":2,"a":1,"b":"y"}])"));
        QVERIFY(list.apply(changeFrom(R"(D {"a":1,"b":"y"})")));
        QCOMPARE(idsOf(list.visibleRows()), QStringList{"1"});
        // Half a key matches nothing, although the row left does have `a` equal to 1.
        QVERIFY(!list.apply(changeFrom(R"(D {"a":1})")));
    }

    // The rows a change feed names are read again and put in place of what the list held for them.
    void replacesTheRowsOfAKey_data()
    {
        QTest::addColumn<QString>("orderColumn");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("shown");

        // The rows come back as 3, 1 but keep the places they had, with row 2 between them.
        QTest::newRow("rows read again stay in place")
            << ""
            << "q" << QByteArray(R"([{"id":3,"post":"q","n":21},{"id":1,"post":"q","n":11}])") << true
            << QStringList{"1", "2", "3"};
        // Row 2 was the only one with `p` and is not in the new rows, so it goes; row 5 is added
        // at the end.
        QTest::newRow("rows not read again go, new ones come")
            << ""
            << "p" << QByteArray(R"([{"id":5,"post":"p","n":0}])") << true << QStringList{"1", "3", "5"};
        QTest::newRow("new rows sorted in") << "-n"
                                            << "r" << QByteArray(R"([{"id":6,"post":"r","n":25}])") << true
                                            << QStringList{"2", "6", "3", "1"};
        QTest::newRow("a key read empty drops its rows")
            << ""
            << "p" << QByteArray("[]") << true << QStringList{"1", "3"};
        // The order of the rows read does not count as a change when their contents are equal.
        QTest::newRow("the same rows again change nothing")
            << ""
            << "q" << QByteArray(R"([{"id":1,"post":"q","n":10},{"id":3,"post":"q","n":20}])") << false
            << QStringList{"1", "2", "3"};
        // The key is given as text while the column holds a number.
        QTest::newRow("numeric keys")
            << ""
            << "7" << QByteArray(R"([{"id":8,"post":7,"n":1}])") << true << QStringList{"1", "2", "3", "8"};
    }

    void replacesTheRowsOfAKey()
    {
        QFETCH(QString, orderColumn);
        QFETCH(QString, key);
        QFETCH(QByteArray, rows);
        QFETCH(bool, changed);
        QFETCH(QStringList, shown);

        std::optional<StreamQuery::Order> order;
        // Only the column name is taken from the text. The order is always descending here,
        // whatever the sign, unlike in appliesChanges.
        if (!orderColumn.isEmpty())
            order = StreamQuery::Order{orderColumn.mid(1), false};
        StreamList list({QStringLiteral("id")}, order, std::nullopt);
        list.replace(rowsFrom(
            R"([{"id":1,"post":"q","n":10},{"id":2,"post":"p","n":30},{"id":3,"post":"q","n":20}])"));
        QCOMPARE(list.replaceMatching(QStringLiteral("post"), key, rowsFrom(rows.constData())), changed);
        QCOMPARE(idsOf(list.visibleRows()), shown);
    }
};

HL_REGISTER_TEST(StreamListTest);
#include "tst_stream_list.moc"
