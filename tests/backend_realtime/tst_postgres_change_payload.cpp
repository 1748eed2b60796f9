/*
 * Checks how change data from the server becomes typed values: single cells through convertCell,
 * then a whole change through fromData, which must also refuse event types it does not know. The
 * cell cases form a table of column type, cell and expected result, with cell and result written
 * as JSON text and parsed by jsonValue, so values are compared and not their spelling. No
 * connection or event loop is involved.
 */
#include "backend/realtime/postgres_change_payload.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;

namespace {

// A bare value such as 42 is wrapped as [42] and taken out again, because a JSON document in Qt
// has an object or array at its top.
QJsonValue jsonValue(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

} // namespace

class PostgresChangePayloadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void convertsTextCells_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("bool t") << "bool" << QByteArray("\"t\"") << QByteArray("true");
        QTest::newRow("bool false") << "bool" << QByteArray("\"false\"") << QByteArray("false");
        QTest::newRow("bool already") << "bool" << QByteArray("true") << QByteArray("true");
        QTest::newRow("int8 text") << "int8" << QByteArray("\"42\"") << QByteArray("42");
        // Text that does not parse as a number comes back unchanged instead of turning into null
        // or 0.
        QTest::newRow("int4 not a number stays") << "int4" << QByteArray("\"x\"") << QByteArray("\"x\"");
        QTest::newRow("numeric") << "numeric" << QByteArray("\"1.5\"") << QByteArray("1.5");
        QTest::newRow("jsonb object text")
            << "jsonb" << QByteArray("\"{\\\"a\\\":1}\"") << QByteArray("{\"a\":1}");
        QTest::newRow("jsonb list text") << "jsonb" << QByteArray("\"[{\\\"insert\\\":\\\"x\\\"}]\"")
                                         << QByteArray("[{\"insert\":\"x\"}]");
        // Text holding an object or a list is unpacked in the rows above, but 123 stays text
        // although it would parse as a number.
        QTest::newRow("jsonb string stays a string")
            << "jsonb" << QByteArray("\"123\"") << QByteArray("\"123\"");
        QTest::newRow("jsonb already a list") << "jsonb" << QByteArray("[1]") << QByteArray("[1]");
        // The space between date and time becomes T, and no offset is added.
        QTest::newRow("timestamp space")
            << "timestamp" << QByteArray("\"2025-05-01 10:00:00\"") << QByteArray("\"2025-05-01T10:00:00\"");
        QTest::newRow("timestamptz iso stays") << "timestamptz" << QByteArray("\"2025-05-01T10:00:00+09:00\"")
                                               << QByteArray("\"2025-05-01T10:00:00+09:00\"");
        // The comma inside quotes does not split the item, and bare NULL becomes null while quoted
        // NULL stays text.
        QTest::newRow("text array") << "_text" << QByteArray("\"{a,\\\"b,c\\\",NULL,\\\"NULL\\\"}\"")
                                    << QByteArray("[\"a\",\"b,c\",null,\"NULL\"]");
        // The items take the element type, so int4 turns them into numbers.
        QTest::newRow("int array") << "_int4" << QByteArray("\"{1,2}\"") << QByteArray("[1,2]");
        QTest::newRow("empty array") << "_uuid" << QByteArray("\"{}\"") << QByteArray("[]");
        QTest::newRow("array already json") << "_text" << QByteArray("[\"a\"]") << QByteArray("[\"a\"]");
        // The same text t is true under bool, so the type decides and not the look of the cell.
        QTest::newRow("unknown type untouched") << "uuid" << QByteArray("\"t\"") << QByteArray("\"t\"");
        QTest::newRow("null stays null") << "int8" << QByteArray("null") << QByteArray("null");
    }

    void convertsTextCells()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, expected);
        QCOMPARE(PostgresChangePayload::convertCell(type, jsonValue(cell)), jsonValue(expected));
    }

    void readsChangeData()
    {
        // The id arrives as text in record and as a number in old_record; both must end up as the
        // number 7.
        const QJsonObject data =
            QJsonDocument::fromJson("{\"schema\":\"public\",\"table\":\"todos\",\"type\":\"UPDATE\","
                                    "\"commit_timestamp\":\"2025-05-01T10:00:00.123Z\","
                                    "\"columns\":[{\"name\":\"id\",\"type\":\"int8\"},"
                                    "{\"name\":\"done\",\"type\":\"bool\"}],"
                                    "\"record\":{\"id\":\"7\",\"done\":\"t\"},"
                                    "\"old_record\":{\"id\":7},\"errors\":null}")
                .object();
        const std::optional<PostgresChangePayload> change = PostgresChangePayload::fromData(data);
        QVERIFY(change);
        QCOMPARE(change->eventType, PostgresChangeEvent::Update);
        QCOMPARE(change->table, QStringLiteral("todos"));
        QCOMPARE(change->newRecord, QJsonDocument::fromJson("{\"id\":7,\"done\":true}").object());
        QCOMPARE(change->oldRecord, QJsonDocument::fromJson("{\"id\":7}").object());
        QVERIFY(change->errors.isNull());
    }

    void refusesUnknownType()
    {
        QVERIFY(!PostgresChangePayload::fromData(
            QJsonObject{{QStringLiteral("type"), QStringLiteral("TRUNCATE")}}));
        // The star is a wildcard for bindings and not something that can happen to a row.
        QVERIFY(!PostgresChangePayload::fromData(QJsonObject{{QStringLiteral("type"), QStringLiteral("*")}}));
    }
};

HL_REGISTER_TEST(PostgresChangePayloadTest);
#include "tst_postgres_change_payload.moc"
