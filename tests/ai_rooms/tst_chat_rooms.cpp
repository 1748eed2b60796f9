/*
 * Drives the chat room and message view models against a local backend and checks both what the
 * providers then show and which rows the database holds. The tests act through a signed-in user's
 * notifiers, wait for the returned operation, then read that user's provider state or count rows
 * with SQL. The backend is shared by the tests and reset before each one, so a test has to create
 * the rooms it needs before it adds messages to them. The last test swaps in a client whose server
 * is gone, to see a load fail.
 */
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/secrets/memory_secret_store.h"
#include "features/ai/repo/command_repository.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

using hl::LlmChatMessageModel;
using hl::LlmChatModel;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// The notifier comes from the given user's providers, so a call made through it shows up in what
// that user's providers().read() returns afterwards.
hl::LlmChatRoomViewModel &rooms(SignedInUser &user)
{
    return *user.providers().notifier(hl::llmChatRoomProvider);
}

hl::LlmChatMeesageViewModel &messages(SignedInUser &user)
{
    return *user.providers().notifier(hl::llmChatMessagesProvider);
}

// Keeps the order of the state, so comparing the result checks the sorting as well as the titles.
QStringList titles(const hl::AsyncValue<QList<LlmChatModel>> &state)
{
    QStringList list;
    for (const LlmChatModel &room : state.value())
        list << room.title;
    return list;
}

// Leaves id, createdAt and the reference lists unset, so a test that needs references fills them
// in itself.
LlmChatMessageModel message(const SignedInUser &user, const QString &chatId, const QString &role,
                            const QString &content)
{
    LlmChatMessageModel record;
    record.chatId = chatId;
    record.userId = user.userId();
    record.role = role;
    record.content = content;
    return record;
}

// Counts in the database rather than in a view model, so the result does not depend on what a
// user's state has loaded.
qsizetype storedMessages(const QString &chatId)
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select count(*) from public.llm_chat_messages where chat_id = $1"),
                  {chatId})
        .toLongLong();
}

qsizetype storedRooms(const QString &chatId)
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select count(*) from public.llm_chats where id = $1"), {chatId})
        .toLongLong();
}

} // namespace

class ChatRoomsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function, which is why the tests can reuse the same
    // addresses and count rows from zero.
    void init() { LocalBackend::instance().reset(); }

    void roomsAreListedNewestFirstAfterEachWrite()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        hl::LlmChatRoomViewModel &viewModel = rooms(alice);
        QCOMPARE(alice.providers().read(hl::llmChatRoomProvider).value(), QList<LlmChatModel>());

        // One millisecond of slack at either end, so a stamp made within the same millisecond, or
        // rounded by one, still falls inside the window.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        const QString first =
            hl::test::waitFor(viewModel.createChatRoom(alice.userId(), QStringLiteral("first")));
        // Starts after the first creation has been waited for, which is what makes this room the
        // newer one.
        const QString second =
            hl::test::waitFor(viewModel.createChatRoom(alice.userId(), QStringLiteral("second")));
        const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

        // Read without a further load or wait: the list has to be current by the time the creation
        // finishes.
        const QList<LlmChatModel> listed = alice.providers().read(hl::llmChatRoomProvider).value();
        QCOMPARE(titles(alice.providers().read(hl::llmChatRoomProvider)), QStringList({"second", "first"}));
        QCOMPARE(listed.first().id, std::optional<QString>(second));
        QCOMPARE(listed.last().id, std::optional<QString>(first));
        QCOMPARE(listed.first().userId, alice.userId());
        QVERIFY(!listed.first().isSave);
        // The client's stamp is the instant it was made, whatever the zone of this machine.
        QVERIFY2(listed.last().createdAt >= before && listed.first().createdAt <= after,
                 qPrintable(listed.last().createdAt.toString(Qt::ISODateWithMs)));

        // Both updates go to the older room. It must stay last in the list, since the order
        // follows creation and not the latest change.
        hl::test::waitFor(viewModel.updateChatRoomTitle(first, QStringLiteral("renamed")));
        hl::test::waitFor(viewModel.updateChatRoomSaveStatus(first, true));
        const QList<LlmChatModel> reloaded = alice.providers().read(hl::llmChatRoomProvider).value();
        QCOMPARE(titles(alice.providers().read(hl::llmChatRoomProvider)), QStringList({"second", "renamed"}));
        QVERIFY(reloaded.last().isSave);
        QVERIFY(!reloaded.first().isSave);
    }

    void messagesComeBackOldestFirstAndLeaveTheStateEmpty()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString room =
            hl::test::waitFor(rooms(alice).createChatRoom(alice.userId(), QStringLiteral("room")));
        // Korean text also checks that content outside ASCII survives the trip to the database and
        // back.
        LlmChatMessageModel question = message(alice, room, QStringLiteral("Human"), QStringLiteral("질문"));
        LlmChatMessageModel answer = message(alice, room, QStringLiteral("AI"), QStringLiteral("답변"));
        answer.referencedUrls =
            QJsonArray{QJsonObject{{"title", "T"}, {"url", "https://example.com"}, {"snippet", ""}}};
        answer.referencedNotes = QJsonArray{QJsonObject{{"id", "n1"}, {"title", "Note"}}};
        // The question is stored before the answer is sent, so the expected order is settled by
        // time.
        hl::test::waitFor(messages(alice).addMessage(question));
        hl::test::waitFor(messages(alice).addMessage(answer));

        const QList<LlmChatMessageModel> loaded =
            hl::test::waitFor(messages(alice).loadMessages(room, alice.userId()));
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[0].role, QStringLiteral("Human"));
        QCOMPARE(loaded[0].content, QStringLiteral("질문"));
        // Lists that were never set come back unset, not as empty arrays.
        QVERIFY(!loaded[0].referencedUrls && !loaded[0].referencedNotes);
        QCOMPARE(loaded[1].referencedUrls, answer.referencedUrls);
        QCOMPARE(loaded[1].referencedNotes, answer.referencedNotes);
        // message() sets no id, so this one was given after the record was built.
        QVERIFY(loaded[1].id && !loaded[1].id->isEmpty());
        // Equal stamps are accepted, as the two messages may be stored very close together.
        QVERIFY(*loaded[0].createdAt <= *loaded[1].createdAt);
        // loadMessages hands the rows to its caller; the provider keeps a valid but empty list.
        const auto state = alice.providers().read(hl::llmChatMessagesProvider);
        QVERIFY(state.hasValue());
        QVERIFY(state.value().isEmpty());
    }

    void anotherUserNeitherSeesNorChangesTheRooms()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        const QString room =
            hl::test::waitFor(rooms(alice).createChatRoom(alice.userId(), QStringLiteral("private")));
        hl::test::waitFor(
            messages(alice).addMessage(message(alice, room, QStringLiteral("Human"), QStringLiteral("q"))));

        // Bob passes alice's id, so a filter on that id alone would find her room. The empty list
        // shows that the signed-in user counts too.
        hl::test::waitFor(rooms(bob).loadChatRooms(alice.userId()));
        QCOMPARE(bob.providers().read(hl::llmChatRoomProvider).value(), QList<LlmChatModel>());
        QCOMPARE(hl::test::waitFor(messages(bob).loadMessages(room, alice.userId())).size(), 0);
        // The owner asking with somebody else's id sees nothing either.
        QCOMPARE(hl::test::waitFor(messages(alice).loadMessages(room, bob.userId())).size(), 0);

        // Changing or deleting a room of someone else is expected to finish without an error and
        // simply leave the row alone, whereas adding a message to it has to throw. That message
        // carries bob's own id, so the refusal is about the room and not about a false sender.
        hl::test::waitFor(rooms(bob).updateChatRoomTitle(room, QStringLiteral("taken")));
        hl::test::waitFor(rooms(bob).deleteChatRoom(room));
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(messages(bob).addMessage(
                                     message(bob, room, QStringLiteral("Human"), QStringLiteral("spam")))));

        // The calls above that do not throw prove nothing by themselves, so the rows are checked:
        // one room, one message and the old title.
        QCOMPARE(storedRooms(room), 1);
        QCOMPARE(storedMessages(room), 1);
        QCOMPARE(
            LocalBackend::instance().sqlValue("select title from public.llm_chats where id = $1", {room}),
            QStringLiteral("private"));
    }

    void deletingARoomTakesEveryMessageWithIt()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        // A second room with its own message shows that the delete stays within the room it was
        // given.
        const QString kept =
            hl::test::waitFor(rooms(alice).createChatRoom(alice.userId(), QStringLiteral("kept")));
        const QString room =
            hl::test::waitFor(rooms(alice).createChatRoom(alice.userId(), QStringLiteral("gone")));
        hl::test::waitFor(
            messages(alice).addMessage(message(alice, room, QStringLiteral("Human"), QStringLiteral("q"))));
        hl::test::waitFor(
            messages(alice).addMessage(message(alice, kept, QStringLiteral("Human"), QStringLiteral("q"))));
        // An exchange the web-search service stored with its own rights.
        LocalBackend::instance().sql("insert into public.llm_chat_messages (chat_id, user_id, role, content) "
                                     "values ($1, $2, 'AI', 'a')",
                                     {room, alice.userId()});

        // The room holds two messages by now, one of them inserted by SQL and so never passed
        // through this view model. The delete must reach both.
        hl::test::waitFor(rooms(alice).deleteChatRoom(room));

        QCOMPARE(storedRooms(room), 0);
        QCOMPARE(storedMessages(room), 0);
        QCOMPARE(storedMessages(kept), 1);
        QCOMPARE(titles(alice.providers().read(hl::llmChatRoomProvider)), QStringList{"kept"});
    }

    void aFailedDeleteLeavesRoomAndMessagesWhole()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString room =
            hl::test::waitFor(rooms(alice).createChatRoom(alice.userId(), QStringLiteral("room")));
        hl::test::waitFor(
            messages(alice).addMessage(message(alice, room, QStringLiteral("Human"), QStringLiteral("q"))));
        hl::test::waitFor(
            messages(alice).addMessage(message(alice, room, QStringLiteral("AI"), QStringLiteral("a"))));
        // The trigger is added once the room and its messages exist. An exception in a
        // before-delete trigger aborts the statement, so the room row stays.
        LocalBackend &backend = LocalBackend::instance();
        // The room row refuses to go, as a lost connection or a server fault after the messages would.
        backend.sql(QStringLiteral(
            "create function public.tst_refuse_room_delete() returns trigger language plpgsql as "
            "$$ begin raise exception 'room delete refused'; end $$;"
            "create trigger tst_refuse_room_delete before delete on public.llm_chats "
            "for each row execute function public.tst_refuse_room_delete();"));
        // A failed check returns from the test function at once, and the guard still cleans up
        // then, so the trigger cannot block room deletes in later tests. The trigger is dropped
        // first because it depends on the function.
        const auto dropTrigger = qScopeGuard([&backend] {
            backend.sql(QStringLiteral("drop trigger tst_refuse_room_delete on public.llm_chats;"
                                       "drop function public.tst_refuse_room_delete();"));
        });

        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(rooms(alice).deleteChatRoom(room)));

        QCOMPARE(storedRooms(room), 1);
        // Still two: a delete that removed the messages and then failed on the room would leave 0
        // here.
        QCOMPARE(storedMessages(room), 2);
        QCOMPARE(titles(alice.providers().read(hl::llmChatRoomProvider)), QStringList{"room"});
    }

    void aFailedLoadBecomesTheErrorState()
    {
        // A port that nobody listens on any more.
        QTcpServer closed;
        // With no port given, the system picks a free one.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The port must be read before close(), as serverPort() returns 0 once the server no
        // longer listens.
        const QUrl deadUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        hl::backend::SupabaseClient dead(deadUrl, LocalBackend::instance().anonKey(),
                                         std::make_unique<hl::MemorySecretStore>());
        // Declared after the client, so it is destroyed before the client it was given. Keep this
        // order.
        hl::ProviderContainer providers;
        hl::useBackendClient(providers, dead);

        // The wait itself is expected to return normally: a failed load is reported through the
        // state, unlike a failed delete, which throws to the caller.
        hl::test::waitFor(
            providers.notifier(hl::llmChatRoomProvider)->loadChatRooms(QStringLiteral("anyone")));

        const auto state = providers.read(hl::llmChatRoomProvider);
        QVERIFY(state.hasError());
        QVERIFY(!state.isLoading());
    }
};

HL_REGISTER_TEST(ChatRoomsTest);
#include "tst_chat_rooms.moc"
