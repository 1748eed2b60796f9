#include "backend/auth/auth_client.h"
#include "backend/rest/rest_query.h"
#include "base/secrets/file_secret_store.h"
#include "program_run.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/messages/conversation_members.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>

using hl::test::LocalBackend;
using hl::test::Member;

namespace {

// Signs `member` in with the program's own client over the secret file of `home`, as the main window
// of that installation would have done before it opened a conversation.
void signInAt(const ProgramHome &home, const Member &member)
{
    QNetworkAccessManager network;
    hl::FileSecretStore store(home.secretFile());
    hl::backend::AuthClient auth(&network, LocalBackend::instance().url(), LocalBackend::instance().anonKey(),
                                 &store);
    hl::test::waitFor(auth.signInWithPassword(member.email, QStringLiteral("password123")));
}

// The command line the main window starts a conversation window with.
QStringList conversationArguments(const QString &windowId, const QString &partnerName, const QString &roomId,
                                  const QString &currentUserId, const QString &partnerId)
{
    const QJsonObject launch{{QStringLiteral("userName"), partnerName},
                             {QStringLiteral("chatRoomId"), roomId},
                             {QStringLiteral("currentUserId"), currentUserId},
                             {QStringLiteral("partnerId"), partnerId}};
    return {QStringLiteral("multi_window"), windowId,
            QString::fromUtf8(QJsonDocument(launch).toJson(QJsonDocument::Compact))};
}

// Sends as `sender` through the REST API, as that user's own window does.
void sendAs(Member &sender, const QString &roomId, const QString &content)
{
    hl::test::waitFor(sender.client->from(QStringLiteral("messages"))
                          .insert(QJsonObject{{QStringLiteral("chat_room_id"), roomId},
                                              {QStringLiteral("sender_id"), sender.id},
                                              {QStringLiteral("content"), content}})
                          .execute());
}

QString listLength(int length)
{
    return QStringLiteral("Message list updated. Length: ") + QString::number(length);
}

// Whether the window ever reported a list with messages in it.
bool reportedMessages(ProgramRun &window)
{
    return !window.lines()
                .filter(QRegularExpression(QStringLiteral("^Message list updated. Length: [1-9]")))
                .isEmpty();
}

} // namespace

// Conversation windows as the real secondary processes of two installations of the program, over the
// local backend.
class ConversationRoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // Alice and Bob, each in a window process of their own, follow what both send to their room.
    void twoWindowProcessesFollowOneConversation()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = hl::test::openRoom(alice, bob);
        ProgramHome aliceHome;
        ProgramHome bobHome;
        signInAt(aliceHome, alice);
        signInAt(bobHome, bob);

        ProgramRun aliceWindow(aliceHome, conversationArguments(QStringLiteral("1"), QStringLiteral("bob"),
                                                                room, alice.id, bob.id));
        ProgramRun bobWindow(bobHome, conversationArguments(QStringLiteral("2"), QStringLiteral("alice"),
                                                            room, bob.id, alice.id));
        QVERIFY2(aliceWindow.waitForLine(listLength(0)), qPrintable(aliceWindow.lines().join('\n')));
        QVERIFY2(bobWindow.waitForLine(listLength(0)), qPrintable(bobWindow.lines().join('\n')));

        sendAs(alice, room, QStringLiteral("안녕"));
        QVERIFY2(bobWindow.waitForLine(listLength(1)), qPrintable(bobWindow.lines().join('\n')));
        QVERIFY2(aliceWindow.waitForLine(listLength(1)), qPrintable(aliceWindow.lines().join('\n')));
        sendAs(bob, room, QStringLiteral("반가워"));
        QVERIFY2(aliceWindow.waitForLine(listLength(2)), qPrintable(aliceWindow.lines().join('\n')));
        QVERIFY2(bobWindow.waitForLine(listLength(2)), qPrintable(bobWindow.lines().join('\n')));
        QVERIFY(aliceWindow.isRunning());
        QVERIFY(bobWindow.isRunning());
    }

    // The user comes from the stored session, not from the command line: started with carol's id on
    // the room of Bob and Carol, Alice's window shows none of their messages, which Carol's shows.
    void aWindowStartedWithAnotherUsersIdShowsOnlyTheSignedInUsersRooms()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        Member carol(QStringLiteral("carol"));
        const QString room = hl::test::openRoom(bob, carol);
        sendAs(bob, room, QStringLiteral("for carol only"));
        sendAs(carol, room, QStringLiteral("for bob only"));
        ProgramHome aliceHome;
        ProgramHome carolHome;
        signInAt(aliceHome, alice);
        signInAt(carolHome, carol);

        const QStringList asCarol =
            conversationArguments(QStringLiteral("3"), QStringLiteral("bob"), room, carol.id, bob.id);
        ProgramRun aliceWindow(aliceHome, asCarol);
        ProgramRun carolWindow(carolHome, asCarol);
        QVERIFY2(carolWindow.waitForLine(listLength(2)), qPrintable(carolWindow.lines().join('\n')));
        QVERIFY2(aliceWindow.waitForLine(listLength(0)), qPrintable(aliceWindow.lines().join('\n')));
        // A later message of the room reaches Carol's window and still nothing of it reaches Alice's.
        sendAs(bob, room, QStringLiteral("again"));
        QVERIFY2(carolWindow.waitForLine(listLength(3)), qPrintable(carolWindow.lines().join('\n')));
        QVERIFY2(!reportedMessages(aliceWindow), qPrintable(aliceWindow.lines().join('\n')));
    }
};

HL_REGISTER_TEST(ConversationRoadTest);
#include "tst_conversation_road.moc"
