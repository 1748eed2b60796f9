/*
 * Drives conversation windows against a local backend and checks what each member sees. A test
 * creates members and a room, puts messages in by SQL or sends them through a window, then polls
 * the window until it shows the expected list. Entries read "own:" or "other:" plus the content,
 * so one comparison covers side, text and order. Changes must travel through the backend to reach
 * a second window, which is why most expectations are polled and not checked once.
 */
#include "conversation_window.h"
#include "features/messages/views/conversation_pane.h"
#include "features/messages/views/conversation_screen.h"
#include "features/messages/views/message_input_bar.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

using hl::test::ConversationWindow;
using hl::test::LocalBackend;
using hl::test::Member;

namespace {

// An upper limit, not a delay: the polling macros go on as soon as the condition holds.
constexpr int liveWaitMs = 20000;

// createdAt is a SQL expression, not a value: it is spliced into the statement at %1 so that the
// database evaluates it, while $1 to $3 stay bound parameters.
QString insertMessage(const QString &room, const QString &sender, const QString &content,
                      const QString &createdAt = QStringLiteral("now()"))
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral(
            "insert into public.messages (chat_room_id, sender_id, content, created_at) values ($1, $2, "
            "$3, %1) returning id")
            .arg(createdAt),
        {room, sender, content});
}

// The label must equal the button's whole text. The dialog must exist, so callers first poll for
// it. QFAIL leaves this helper only; the calling test goes on with its next line.
void clickButton(QWidget *dialog, const QString &label)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->text() == label) {
            // The click may close the dialog and take its buttons along, so the loop must not go
            // on after it.
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("No button ") + label));
}

} // namespace

class ConversationScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function. failedSendKeepsTheText depends on it: its
    // update has no where clause and its count covers the whole messages table.
    void init() { LocalBackend::instance().reset(); }

    // Whatever user id the window is launched with, it shows the signed-in user's side: the rooms of
    // others stay empty, and "own" is the session's user.
    void userComesFromTheSession()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        Member carol(QStringLiteral("carol"));
        const QString aliceAndBob = openRoom(alice, bob);
        const QString bobAndCarol = openRoom(bob, carol);
        insertMessage(aliceAndBob, bob.id, QStringLiteral("hi alice"));
        insertMessage(bobAndCarol, bob.id, QStringLiteral("for carol only"));

        // The session is Alice's, while the last argument names Bob as the user. Were that id
        // used, Bob's message to Carol would show up here.
        ConversationWindow others(alice, bobAndCarol, carol.id, bob.id);
        QTRY_COMPARE_WITH_TIMEOUT(others.shown(), QStringList{}, liveWaitMs);
        QCOMPARE(others.screen().viewerId(), alice.id);

        // Bob is again the launched user, so taking his id would turn the expected "other:hi
        // alice" into "own:hi alice".
        ConversationWindow own(alice, aliceAndBob, bob.id, bob.id);
        QTRY_COMPARE_WITH_TIMEOUT(own.shown(), QStringList{QStringLiteral("other:hi alice")}, liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(own.screen().findChild<QLabel *>(QStringLiteral("partnerEmail"))->text(),
                                  bob.email, liveWaitMs);
    }

    // Alice and Bob, each in a window of their own: what one sends appears at the bottom of both.
    void twoWindowsConverse()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        ConversationWindow aliceWindow(alice, room, bob.id);
        ConversationWindow bobWindow(bob, room, alice.id);
        QTRY_COMPARE_WITH_TIMEOUT(aliceWindow.shown(), QStringList{}, liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobWindow.shown(), QStringList{}, liveWaitMs);

        aliceWindow.send(QStringLiteral("안녕"));
        QTRY_COMPARE_WITH_TIMEOUT(bobWindow.shown(), QStringList{QStringLiteral("other:안녕")}, liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(aliceWindow.shown(), QStringList{QStringLiteral("own:안녕")}, liveWaitMs);
        QCOMPARE(aliceWindow.typedText(), QString());

        // Two blanks are a message like any other: they are neither trimmed nor refused, and both
        // arrive.
        bobWindow.send(QStringLiteral("  "));
        QTRY_COMPARE_WITH_TIMEOUT(aliceWindow.shown(),
                                  (QStringList{QStringLiteral("own:안녕"), QStringLiteral("other:  ")}),
                                  liveWaitMs);
        // Alice has read what she was shown: up to Bob's message, where his own mark stands.
        QTRY_COMPARE_WITH_TIMEOUT(hl::test::readMark(room, alice.id), hl::test::readMark(room, bob.id),
                                  liveWaitMs);
    }

    // A refused send must end the busy state, keep the typed text, report the failure and store
    // nothing.
    void failedSendKeepsTheText()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        ConversationWindow window(alice, room, bob.id);
        QTRY_COMPARE_WITH_TIMEOUT(window.shown(), QStringList{}, liveWaitMs);
        // Bob leaves the room; the backend refuses anything more from Alice there.
        LocalBackend::instance().sql(
            QStringLiteral("update public.chat_rooms set participant_ids = array[$1]::uuid[]"), {bob.id});

        window.send(QStringLiteral("are you there?"));
        auto *send = window.screen().findChild<QToolButton *>(QStringLiteral("sendButton"));
        // Checked at once, without polling, because the busy state lasts only until the refusal
        // comes back.
        QVERIFY(window.pane()->inputBar()->isSending());
        QVERIFY(!send->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(!window.pane()->inputBar()->isSending(), liveWaitMs);
        QCOMPARE(window.typedText(), QStringLiteral("are you there?"));
        QVERIFY(send->isEnabled());
        // Only the lead is compared, so the detail after it may vary; the whole text is printed on
        // a mismatch.
        QVERIFY2(window.host().messageBarText().startsWith(hl::ConversationPane::sendFailedLead),
                 qPrintable(window.host().messageBarText()));
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.messages")),
                 QStringLiteral("0"));
    }

    // Takes both sides of the limit in one window: the older message is refused with a notice and
    // stays, the newer one goes.
    void ownMessagesAreDeletedWithinTwoMinutes()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        // One second past the limit of 120. Age only grows, so this row cannot slip back under it
        // while the test runs.
        insertMessage(room, alice.id, QStringLiteral("old one"),
                      QStringLiteral("now() - interval '121 seconds'"));
        // This row must still be under 120 seconds old when its deletion is confirmed. The polls
        // before that allow about 20 + 4 × 5 = 40 seconds, with Qt's default of 5 for those
        // without a timeout.
        insertMessage(room, alice.id, QStringLiteral("new one"));
        insertMessage(room, bob.id, QStringLiteral("bob's"));
        ConversationWindow window(alice, room, bob.id);
        QTRY_COMPARE_WITH_TIMEOUT(window.shown().size(), 3, liveWaitMs);

        window.pressDeleteOf(QStringLiteral("old one"));
        QTRY_VERIFY(window.openDialog());
        clickButton(window.openDialog(), QStringLiteral("삭제"));
        // qobject_cast gives null both for no dialog and for one of another type, so this waits
        // until a message box is up. The static_cast below relies on it.
        QTRY_VERIFY(qobject_cast<QMessageBox *>(window.openDialog()));
        QCOMPARE(static_cast<QMessageBox *>(window.openDialog())->windowTitle(),
                 hl::ConversationPane::deleteTooLate);
        clickButton(window.openDialog(), QStringLiteral("확인"));
        // The notice must be gone before the next deletion, or the poll for a new dialog would
        // find this one.
        QTRY_VERIFY(!window.openDialog());

        window.pressDeleteOf(QStringLiteral("new one"));
        QTRY_VERIFY(window.openDialog());
        clickButton(window.openDialog(), QStringLiteral("삭제"));
        QTRY_COMPARE_WITH_TIMEOUT(window.shown(),
                                  (QStringList{QStringLiteral("own:old one"), QStringLiteral("other:bob's")}),
                                  liveWaitMs);
    }

    // The list is followed by room, and a deleted message travels as its key alone: it still leaves
    // the other member's window.
    void deletedMessageLeavesTheOtherWindow()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        insertMessage(room, alice.id, QStringLiteral("oops"));
        // A message that survives lets the final comparison tell one removed row from an emptied
        // list.
        insertMessage(room, bob.id, QStringLiteral("what?"));
        ConversationWindow aliceWindow(alice, room, bob.id);
        ConversationWindow bobWindow(bob, room, alice.id);
        // Both windows must hold both rows before the deletion; otherwise a late first read could
        // pass for a live removal.
        QTRY_COMPARE_WITH_TIMEOUT(bobWindow.shown().size(), 2, liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(aliceWindow.shown().size(), 2, liveWaitMs);

        aliceWindow.pressDeleteOf(QStringLiteral("oops"));
        QTRY_VERIFY(aliceWindow.openDialog());
        clickButton(aliceWindow.openDialog(), QStringLiteral("삭제"));
        // The surviving row is the same in both windows, "own:" for Bob, who sent it, and "other:"
        // for Alice.
        QTRY_COMPARE_WITH_TIMEOUT(bobWindow.shown(), QStringList{QStringLiteral("own:what?")}, liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(aliceWindow.shown(), QStringList{QStringLiteral("other:what?")},
                                  liveWaitMs);
    }
};

HL_REGISTER_TEST(ConversationScreenTest);
#include "tst_conversation_screen.moc"
