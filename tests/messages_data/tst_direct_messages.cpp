/*
 * Tests for direct messages between two members: reading and writing message rows, live delivery,
 * the mark for unread messages, failed sends and deletes. The row test works on JSON alone, while
 * the others open a room between alice and bob and act through each member's own providers against
 * the local backend. Writes go through the room's message notifier. What a member sees is read
 * back from the stream providers, and stored state is checked directly in the database.
 */
#include "base/error/app_exception.h"
#include "base/time/iso_date_time_parser.h"
#include "features/messages/models/message_model.h"
#include "features/messages/view_models/message_view_model.h"
#include "features/messages/view_models/new_message_indicator.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/messages/conversation_members.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using hl::MessageModel;
using hl::test::LocalBackend;
using hl::test::Member;

namespace {

// An upper limit, not a fixed delay: the QTRY macros poll and go on as soon as the values match,
// so the full 20 seconds pass only when a test fails.
constexpr int liveWaitMs = 20000;

QStringList contents(const QList<MessageModel> &messages)
{
    QStringList texts;
    for (const MessageModel &message : messages)
        texts << message.content;
    return texts;
}

// The placeholder keeps a stream without a value apart from a loaded but empty room. Waiting for
// an empty list therefore waits until the list has really arrived.
QStringList shownContents(Member &member, const QString &room)
{
    const auto list = member.providers->read(hl::messageStreamProvider(room));
    return list.hasValue() ? contents(list.valueOrNull()->all())
                           : QStringList{QStringLiteral("(nothing yet)")};
}

// Empty as long as the stream has no value, so a comparison with false also proves that an answer
// came.
std::optional<bool> hasNew(Member &member)
{
    return member.providers->read(hl::hasNewMessageStreamProvider(member.id)).valueOrNull();
}

} // namespace

class DirectMessagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row. The tests rely on it: some statements
    // below touch a whole table without naming a room.
    void init() { LocalBackend::instance().reset(); }

    // Content must be present but may be empty, while the id and the times may be missing. An id
    // or time that is present must still be readable: 1.5 and "soon" make the whole row fail.
    void rowsConvert_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("readable");
        QTest::addRow("whole row")
            << QByteArray(R"({"id": 7, "chat_room_id": "r", "sender_id": "s", "content": "안녕",
                              "created_at": "2026-12-16T03:00:00+09:00", "updated_at": null})")
            << true;
        QTest::addRow("no times") << QByteArray(R"({"chat_room_id": "r", "sender_id": "s", "content": ""})")
                                  << true;
        QTest::addRow("no content") << QByteArray(R"({"chat_room_id": "r", "sender_id": "s"})") << false;
        QTest::addRow("sender not a text")
            << QByteArray(R"({"chat_room_id": "r", "sender_id": 5, "content": "x"})") << false;
        QTest::addRow("fractional id")
            << QByteArray(R"({"id": 1.5, "chat_room_id": "r", "sender_id": "s", "content": "x"})") << false;
        QTest::addRow("unreadable time")
            << QByteArray(R"({"chat_room_id": "r", "sender_id": "s", "content": "x", "created_at": "soon"})")
            << false;
    }

    void rowsConvert()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, readable);
        const QJsonObject object = QJsonDocument::fromJson(row).object();
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(hl::AppException, MessageModel::fromJson(object));
            return;
        }
        const MessageModel message = MessageModel::fromJson(object);
        const QJsonObject written = message.toJson();
        // The written form leaves the id out, as the inserts further down do, where the database
        // hands it out.
        QVERIFY(!written.contains(QStringLiteral("id")));
        QCOMPARE(MessageModel::fromJson(written).content, message.content);
        QCOMPARE(MessageModel::fromJson(written).createdAt, message.createdAt);
    }

    // Alice writes, Bob sees it live and has something new until he has read it; Alice never does.
    void aliceAndBobConverse()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        // The subscriptions stay in scope to the end of the test. Their callbacks are empty
        // because the checks poll with read instead.
        hl::Subscription bobList = bob.providers->watch(hl::messageStreamProvider(room), [] {});
        hl::Subscription bobNew = bob.providers->watch(hl::hasNewMessageStreamProvider(bob.id), [] {});
        hl::Subscription aliceNew = alice.providers->watch(hl::hasNewMessageStreamProvider(alice.id), [] {});
        // Both streams must have settled on "empty" and "nothing new" before alice writes.
        // Otherwise the messages could arrive with the first load and the test would not show live
        // delivery.
        QTRY_COMPARE_WITH_TIMEOUT(shownContents(bob, room), QStringList{}, liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(hasNew(bob), std::optional<bool>(false), liveWaitMs);

        hl::MessageViewModel &aliceWrites = *alice.providers->notifier(hl::messageProvider(room));
        hl::test::waitFor(aliceWrites.sendMessage(room, QStringLiteral("안녕 bob")));
        // A message of two blanks is sent and kept as it is, neither trimmed nor refused.
        hl::test::waitFor(aliceWrites.sendMessage(room, QStringLiteral("  ")));

        // Newest first: the blanks were sent last and so stand at the front, which makes first()
        // below the latest message.
        QTRY_COMPARE_WITH_TIMEOUT(shownContents(bob, room),
                                  (QStringList{QStringLiteral("  "), QStringLiteral("안녕 bob")}),
                                  liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(hasNew(bob), std::optional<bool>(true), liveWaitMs);
        QCOMPARE(hasNew(alice), std::optional<bool>(false));
        const QList<MessageModel> shown =
            bob.providers->read(hl::messageStreamProvider(room)).valueOrNull()->all();
        QCOMPARE(shown.first().senderId, alice.id);
        QVERIFY(shown.first().id.has_value());

        // Marking the latest message covers the earlier one too, so a single call clears bob's
        // sign for both.
        hl::test::waitFor(bob.providers->notifier(hl::messageProvider(room))->markRead(shown.first().id));
        QTRY_COMPARE_WITH_TIMEOUT(hasNew(bob), std::optional<bool>(false), liveWaitMs);
        // Bob's mark moved; Alice's is where her last message put it.
        QCOMPARE(hl::parseIsoDateTime(hl::test::readMark(room, bob.id)), *shown.first().createdAt);
        QCOMPARE(hl::parseIsoDateTime(hl::test::readMark(room, alice.id)), *shown.first().createdAt);
    }

    void sendingFailsLoudly()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        hl::MessageViewModel &writes = *alice.providers->notifier(hl::messageProvider(room));
        // The room goes after the notifier was obtained, so the send itself is what meets the
        // missing room.
        LocalBackend::instance().sql(QStringLiteral("delete from public.chat_rooms"));

        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 hl::test::waitFor(writes.sendMessage(room, QStringLiteral("hi"))));
        // The failure shows twice: the awaited send throws, and the notifier's state keeps the
        // error for whoever watches it.
        QVERIFY(writes.state().hasError());
    }

    // Two messages stamped with the same instant: deleting one leaves the other.
    void deleteRemovesThatMessageOnly()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        auto &backend = LocalBackend::instance();
        const QString sameTime = QStringLiteral("2026-12-16T03:00:00+09:00");
        // The returned id is the only handle on 'one' that the delete gets, since room, sender and
        // time are equal in both rows.
        const QString first = backend.sqlValue(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content, created_at) "
                           "values ($1, $2, 'one', $3) returning id"),
            {room, alice.id, sameTime});
        backend.sql(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content, created_at) "
                           "values ($1, $2, 'two', $3)"),
            {room, alice.id, sameTime});

        hl::MessageViewModel &writes = *alice.providers->notifier(hl::messageProvider(room));
        hl::test::waitFor(writes.deleteMessage(first.toLongLong()));
        // Joins the contents of every message left: with both still there the text would hold a
        // comma, and with both gone it would not be 'two'.
        QCOMPARE(backend.sqlValue(QStringLiteral("select string_agg(content, ',') from public.messages")),
                 QStringLiteral("two"));
        // Gone already: the second delete says so instead of passing for done.
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(writes.deleteMessage(first.toLongLong())));
    }
};

HL_REGISTER_TEST(DirectMessagesTest);
#include "tst_direct_messages.moc"
