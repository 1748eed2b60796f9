/*
 * Checks how chat rooms and chat messages are converted from and to JSON rows, without a backend.
 * Reading is tested with complete rows, with optional fields that are null or absent, and with
 * malformed rows that must raise AppException. Writing is tested by the exact set of keys and by
 * the values that are easy to lose, such as the time zone and the difference between null and an
 * empty array.
 */
#include "base/error/app_exception.h"
#include "base/time/iso_date_time_parser.h"
#include "features/ai/models/llm_chat_message_model.h"
#include "features/ai/models/llm_chat_model.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// Text that is not valid JSON gives an empty object here and no error, so a typo in a literal
// shows up later as missing fields.
QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class ChatRowModelsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roomReadsStarFlag_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("isSave");
        // Has no braces, so that each row can add its own fields before closing the object.
        const QByteArray base =
            R"json("user_id": "u1", "title": "t", "created_at": "2026-12-14T13:05:00Z")json";
        QTest::newRow("null") << ("{" + base + R"json(, "id": "r1", "is_save": null})json") << false;
        // This row and the next have no id either, so a room must be readable without one.
        QTest::newRow("absent") << ("{" + base + "}") << false;
        QTest::newRow("true") << ("{" + base + R"json(, "is_save": true})json") << true;
    }

    void roomReadsStarFlag()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, isSave);
        const hl::LlmChatModel room = hl::LlmChatModel::fromJson(QJsonDocument::fromJson(row).object());
        QCOMPARE(room.isSave, isSave);
        // The Z marks UTC, so the expected instant is the same in any machine's zone.
        QCOMPARE(room.createdAt, QDateTime(QDate(2026, 12, 14), QTime(13, 5), Qt::UTC));
    }

    // Each row breaks one field and leaves the others good, so the exception can be traced to that
    // field.
    void roomRejectsRowsOfAnotherShape_data()
    {
        QTest::addColumn<QByteArray>("row");
        // The number 5 must be refused, not turned into the text "5".
        QTest::newRow("title is a number")
            << QByteArray(R"json({"user_id": "u1", "title": 5, "created_at": "2026-12-14T13:05:00Z"})json");
        QTest::newRow("no user") << QByteArray(
            R"json({"title": "t", "created_at": "2026-12-14T13:05:00Z"})json");
        QTest::newRow("time unreadable")
            << QByteArray(R"json({"user_id": "u1", "title": "t", "created_at": "soon"})json");
    }

    // Another exception type fails the test too. Rows have to stay valid JSON: a broken one parses
    // to an empty object and would be refused for its missing user instead.
    void roomRejectsRowsOfAnotherShape()
    {
        QFETCH(QByteArray, row);
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::LlmChatModel::fromJson(QJsonDocument::fromJson(row).object()));
    }

    void roomWritesEveryColumnButIdWithAnOffset()
    {
        hl::LlmChatModel room;
        room.id = QStringLiteral("r1");
        room.userId = QStringLiteral("u1");
        room.title = QStringLiteral("새 대화");
        // Local time on purpose: its offset depends on the machine, so the text must state it. At
        // nine hours ahead of UTC, 22:05 is the instant 13:05Z.
        room.createdAt = QDateTime(QDate(2026, 12, 14), QTime(22, 5), Qt::LocalTime);
        const QJsonObject json = room.toJson();
        // QJsonObject::keys() is sorted, so the expected names are in alphabetical order. The id
        // is set above and must still be left out.
        QCOMPARE(json.keys(), QStringList({"created_at", "is_save", "title", "user_id"}));
        const QString written = json.value("created_at").toString();
        // A timestamptz column must get the instant, so the text carries the zone.
        QVERIFY2(QRegularExpression(QStringLiteral("(Z|[+-]\\d\\d:\\d\\d)$")).match(written).hasMatch(),
                 qPrintable(written));
        QCOMPARE(hl::parseIsoDateTime(written), room.createdAt);
    }

    void messageTurnsIdsIntoTexts()
    {
        const hl::LlmChatMessageModel message = hl::LlmChatMessageModel::fromJson(objectOf(
            R"json({"id": 42, "chat_id": "c1", "user_id": "u1", "role": "AI", "content": "answer", )json"
            R"json("referenced_urls": [{"title": "T", "url": "https://example.com", "snippet": "s"}], )json"
            R"json("search_result_urls": [], "referenced_notes": null, )json"
            R"json("created_at": "2026-12-14T13:05:00.123456+00:00"})json"));
        // The row holds the number 42, while the model keeps ids as text.
        QCOMPARE(message.id, std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(message.chatId, QStringLiteral("c1"));
        QCOMPARE(message.referencedUrls->first()["url"].toString(), QStringLiteral("https://example.com"));
        // An empty array stays a present, empty list, while the null in referenced_notes becomes
        // an unset one.
        QCOMPARE(message.searchResultUrls, std::optional<QJsonArray>(QJsonArray()));
        QVERIFY(!message.referencedNotes);
        // QTime counts in milliseconds, so .123456 is cut to 123.
        QCOMPARE(message.createdAt->time(), QTime(13, 5, 0, 123));

        const QJsonObject json = message.toJson();
        // Unlike a room, a message is written without created_at as well as without id.
        QCOMPARE(json.keys(), QStringList({"chat_id", "content", "referenced_notes", "referenced_urls",
                                           "role", "search_result_urls", "user_id"}));
        // An unset list is written as an explicit null; its key is not dropped.
        QVERIFY(json.value("referenced_notes").isNull());
        QCOMPARE(json.value("search_result_urls"), QJsonValue(QJsonArray()));
    }

    void messageRejectsRowsOfAnotherShape_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("role missing") << QByteArray(
            R"json({"chat_id": "c", "user_id": "u", "content": "x", "created_at": "2026-12-14T13:05:00Z"})json");
        // Null is accepted for the notes, as the test above shows, but an object in place of the
        // array is not.
        QTest::newRow("notes an object") << QByteArray(
            R"json({"chat_id": "c", "user_id": "u", "role": "AI", "content": "x", "referenced_notes": {}, )json"
            R"json("created_at": "2026-12-14T13:05:00Z"})json");
    }

    void messageRejectsRowsOfAnotherShape()
    {
        QFETCH(QByteArray, row);
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::LlmChatMessageModel::fromJson(QJsonDocument::fromJson(row).object()));
    }
};

HL_REGISTER_TEST(ChatRowModelsTest);
#include "tst_chat_row_models.moc"
