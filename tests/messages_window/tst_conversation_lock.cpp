/*
 * Checks how a PIN lock governs an open conversation window: what exists while it is locked, what
 * locks and opens it, how wrong guesses end, and when read marks move. The usual course is to seed
 * a message, set the lock through the member's providers, open the window, wait until it reports
 * itself locked, and then enter a PIN and poll for the messages. Wrong PINs raise an alert that
 * has to be dismissed before the next step, or the old alert would be taken for a new one. Focus
 * matters throughout, so the tests activate actual windows or send the deactivation event
 * themselves.
 */
#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "conversation_window.h"
#include "features/messages/view_models/message_lock_view_model.h"
#include "features/messages/views/conversation_screen.h"
#include "features/messages/views/message_list_model.h"
#include "features/messages/views/message_lock_overlay.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"
#include "ui/row_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

using hl::test::ConversationWindow;
using hl::test::LocalBackend;
using hl::test::Member;

namespace {

constexpr int lockWaitMs = 20000;

// Sets a first PIN, so the last argument, the PIN in force, is empty. The wait makes sure that the
// lock is stored before the test opens its window.
void lock(Member &member, const QString &pin)
{
    QVERIFY(
        hl::test::waitFor(member.providers->notifier(hl::messageLockProvider)->setLock(true, pin, {})).ok());
}

// Returns null while no message box is visible, which lets the tests poll on it.
QMessageBox *alertOver()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *alert = qobject_cast<QMessageBox *>(widget); alert && alert->isVisible())
            return alert;
    }
    return nullptr;
}

// Needs an alert to be open, as it uses the pointer unchecked. It then waits until the alert is
// gone, so that the next `alertOver()` can only find a fresh one.
void dismissAlert()
{
    alertOver()->buttons().first()->click();
    QTRY_VERIFY(!alertOver());
}

// The member's main window, where the settings set the lock: another process, with a client and a
// provider scope of its own.
struct MainWindowOf
{
    // Signs the same member in again with a client, secret store and provider container of its
    // own. Nothing is passed to the conversation window's providers in memory, so a change made
    // here can reach that window only by way of the backend.
    explicit MainWindowOf(const Member &member)
    {
        auto &backend = LocalBackend::instance();
        client = std::make_unique<hl::backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                               std::make_unique<hl::MemorySecretStore>());
        hl::test::waitFor(client->auth().initialize());
        hl::test::waitFor(client->auth().signInWithPassword(member.email, QStringLiteral("password123")));
        providers = std::make_unique<hl::ProviderContainer>();
        hl::useBackendClient(*providers, *client);
    }
    // The container was given the client by reference, so it goes first. The order of the two
    // members below gives the same sequence, as members are destroyed in reverse.
    ~MainWindowOf() { providers.reset(); }

    std::unique_ptr<hl::backend::SupabaseClient> client;
    std::unique_ptr<hl::ProviderContainer> providers;
};

// Waits for the window system to confirm the activation, since the lock reacts to focus really
// moving. A failure here is recorded but returns from this helper only.
void activate(QWidget *window)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

class ConversationLockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // Locked, the window holds no message at all; the PIN as typed opens it, and losing focus closes
    // it again.
    void listIsBuiltOnlyAfterUnlock()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, 'psst')"),
            {room, bob.id});
        // The leading zero is the point: taken as a number, this PIN would equal the 123 tried
        // below.
        lock(alice, QStringLiteral("0123"));
        ConversationWindow window(alice, room, bob.id);
        QTRY_VERIFY_WITH_TIMEOUT(window.screen().isLocked() && window.screen().lockOverlay()->isVisible(),
                                 lockWaitMs);
        QVERIFY(!window.pane());
        // Beyond the missing pane, no list widget exists anywhere under the screen, so the
        // messages are not merely covered by the overlay.
        QVERIFY(window.screen().findChildren<hl::RowView *>().isEmpty());

        // Must be refused, which shows that the PIN is compared as typed text, leading zero
        // included.
        window.enterPin(QStringLiteral("123"));
        QTRY_VERIFY_WITH_TIMEOUT(alertOver(), lockWaitMs);
        QCOMPARE(alertOver()->windowTitle(), hl::MessageLockViewModel::wrongPinTitle);
        QCOMPARE(alertOver()->text(), hl::MessageLockViewModel::wrongPinMessage);
        dismissAlert();
        QVERIFY(window.screen().isLocked());
        QVERIFY(!window.pane());

        window.enterPin(QStringLiteral("0123"));
        QTRY_COMPARE_WITH_TIMEOUT(window.shown(), QStringList{QStringLiteral("other:psst")}, lockWaitMs);

        QEvent away(QEvent::WindowDeactivate);
        // The event is delivered before `sendEvent` returns, so the lock is checked at once, while
        // the removal of the list is polled for because it may follow later.
        QApplication::sendEvent(window.screen().window(), &away);
        QVERIFY(window.screen().isLocked());
        QTRY_VERIFY(window.screen().findChildren<hl::RowView *>().isEmpty());
    }

    // The delete question is the window's own: focus moving to it does not lock the window, so the
    // message is deleted. Focus going anywhere else still locks it.
    void theWindowsOwnQuestionDoesNotLockIt()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, 'oops')"),
            {room, alice.id});
        lock(alice, QStringLiteral("2468"));
        ConversationWindow window(alice, room, bob.id);
        QWidget *conversation = window.screen().window();
        conversation->activateWindow();
        // The window has to be active to begin with, or focus moving to the question would not
        // count as leaving it.
        QVERIFY(QTest::qWaitForWindowActive(conversation));
        QTRY_VERIFY_WITH_TIMEOUT(window.screen().isLocked(), lockWaitMs);
        window.enterPin(QStringLiteral("2468"));
        QTRY_COMPARE_WITH_TIMEOUT(window.shown(), QStringList{QStringLiteral("own:oops")}, lockWaitMs);

        window.pressDeleteOf(QStringLiteral("oops"));
        QWidget *question = nullptr;
        // The assignment inside the polled condition keeps the dialog that was found for the steps
        // below.
        QTRY_VERIFY((question = window.openDialog()));
        question->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(question));
        // Checked while the question holds the focus, the moment at which an ordinary loss of
        // focus would have locked the window.
        QVERIFY(!window.screen().isLocked());
        QAbstractButton *remove = nullptr;
        for (QAbstractButton *button : question->findChildren<QAbstractButton *>()) {
            // The button is found by its visible label, so a change of that wording has to be made
            // here too.
            if (button->text() == QStringLiteral("삭제"))
                remove = button;
        }
        QVERIFY(remove);
        remove->click();
        // An empty list can only come from an open conversation, as a locked one gives a marker
        // row instead. The count below confirms that the message is gone from the database as
        // well.
        QTRY_COMPARE_WITH_TIMEOUT(window.shown(), QStringList{}, lockWaitMs);
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.messages")),
                 QStringLiteral("0"));
        QVERIFY(!window.screen().isLocked());

        // The conversation takes the focus back first, so that the loss that follows is its own
        // and goes to a window it does not own.
        conversation->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(conversation));
        QWidget elsewhere;
        elsewhere.resize(200, 100);
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QTRY_VERIFY(window.screen().isLocked());
    }

    // The lock as it is now counts, not as it was when the window opened: a PIN set in the main
    // window locks the open conversation once it loses focus, and one removed there opens it when the
    // user comes back.
    void theWindowFollowsALockChangedInTheMainWindow_data()
    {
        QTest::addColumn<bool>("lockedAtOpen");
        QTest::newRow("a PIN set meanwhile") << false;
        QTest::newRow("a PIN removed meanwhile") << true;
    }

    // Both rows take the same course: open, leave, change the lock from the other client, come
    // back. They end in opposite states, the removed PIN opening the conversation and the new one
    // closing it.
    void theWindowFollowsALockChangedInTheMainWindow()
    {
        QFETCH(bool, lockedAtOpen);
        const QString pin = QStringLiteral("4321");
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, 'psst')"),
            {room, bob.id});
        if (lockedAtOpen)
            lock(alice, pin);
        ConversationWindow window(alice, room, bob.id);
        QWidget *conversation = window.screen().window();
        activate(conversation);
        // Waits for the window to settle in its starting state, so the later checks see a change
        // and not a slow first load.
        if (lockedAtOpen)
            QTRY_VERIFY_WITH_TIMEOUT(window.screen().isLocked(), lockWaitMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(window.shown(), QStringList{QStringLiteral("other:psst")}, lockWaitMs);

        // The user goes to the main window's settings and changes the lock there.
        QWidget elsewhere;
        elsewhere.resize(200, 100);
        elsewhere.show();
        // The conversation loses focus before the lock is changed, so at that moment it can only
        // have gone by the old state.
        activate(&elsewhere);
        MainWindowOf main(alice);
        // The arguments are the wanted state, the new PIN and the present one: setting passes
        // true, "4321" and an empty string, removing passes false, an empty string and "4321".
        const auto changed = hl::test::waitFor(
            main.providers->notifier(hl::messageLockProvider)
                ->setLock(!lockedAtOpen, lockedAtOpen ? QString() : pin, lockedAtOpen ? pin : QString()));
        QVERIFY(changed.ok());

        activate(conversation);
        if (lockedAtOpen) {
            // No PIN is typed on this path; coming back to the window is enough to open it.
            QTRY_COMPARE_WITH_TIMEOUT(window.shown(), QStringList{QStringLiteral("other:psst")}, lockWaitMs);
            QVERIFY(!window.screen().isLocked());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(window.screen().isLocked(), lockWaitMs);
        QVERIFY(window.screen().findChildren<hl::RowView *>().isEmpty());
        // Leaving and returning once more must not open it: the PIN is still needed afterwards,
        // and the one set in the other client is what works.
        activate(&elsewhere);
        QVERIFY(window.screen().isLocked());
        activate(conversation);
        window.enterPin(pin);
        QTRY_COMPARE_WITH_TIMEOUT(window.shown(), QStringList{QStringLiteral("other:psst")}, lockWaitMs);
    }

    // Five wrong PINs and the window says to wait, even for the right one.
    void guessesAreLimited()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        lock(alice, QStringLiteral("2580"));
        ConversationWindow window(alice, room, bob.id);
        QTRY_VERIFY_WITH_TIMEOUT(window.screen().isLocked(), lockWaitMs);
        // Each round waits for its alert and closes it, so five separate guesses have been
        // answered before the right PIN is tried.
        for (int i = 0; i < 5; ++i) {
            window.enterPin(QStringLiteral("0000"));
            QTRY_VERIFY_WITH_TIMEOUT(alertOver(), lockWaitMs);
            dismissAlert();
        }
        window.enterPin(QStringLiteral("2580"));
        QTRY_VERIFY_WITH_TIMEOUT(alertOver(), lockWaitMs);
        // Just the opening of the text is compared, which tells this alert from the wrong-PIN one
        // without fixing the rest of its wording.
        QVERIFY2(alertOver()->text().startsWith(hl::MessageLockViewModel::tooManyGuessesLead),
                 qPrintable(alertOver()->text()));
        dismissAlert();
        QVERIFY(window.screen().isLocked());
    }

    // Read marks follow what was shown: nothing while locked, then the newest message on show.
    void readMarksFollowWhatWasShownUnlocked()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        auto &backend = LocalBackend::instance();
        // Dated a second ahead, so it is newer than a mark taken from the clock when the room was
        // opened, and a read mark moving to it can be seen.
        backend.sql(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content, created_at) "
                           "values ($1, $2, 'first', now() + interval '1 second')"),
            {room, bob.id});
        const QString before = hl::test::readMark(room, alice.id);
        // The room's last message time is the value alice's mark must take once the message has
        // been on show.
        const QString firstTime =
            backend.sqlValue(QStringLiteral("select last_message_time from public.chat_rooms"));
        lock(alice, QStringLiteral("1357"));
        ConversationWindow window(alice, room, bob.id);
        QTRY_VERIFY_WITH_TIMEOUT(window.screen().isLocked(), lockWaitMs);
        // A wrong PIN's answer has come back: a read mark written on opening would have come first.
        window.enterPin(QStringLiteral("0000"));
        QTRY_VERIFY_WITH_TIMEOUT(alertOver(), lockWaitMs);
        dismissAlert();
        // Still the mark from before the window was opened, although the room has held a newer
        // message all along.
        QCOMPARE(hl::test::readMark(room, alice.id), before);

        window.enterPin(QStringLiteral("1357"));
        QTRY_COMPARE_WITH_TIMEOUT(hl::test::readMark(room, alice.id), firstTime, lockWaitMs);

        // Two seconds ahead of a later clock, so this message is certainly newer than the first.
        // The window is left untouched from here on: its open conversation has to receive the
        // message and move the mark by itself.
        backend.sql(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content, created_at) "
                           "values ($1, $2, 'second', now() + interval '2 seconds')"),
            {room, bob.id});
        const QString secondTime =
            backend.sqlValue(QStringLiteral("select last_message_time from public.chat_rooms"));
        QTRY_COMPARE_WITH_TIMEOUT(hl::test::readMark(room, alice.id), secondTime, lockWaitMs);
    }
};

HL_REGISTER_TEST(ConversationLockTest);
#include "tst_conversation_lock.moc"
