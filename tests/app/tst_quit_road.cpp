/*
 * Types into an open note without saving it, then leaves the app by closing the main window or by
 * SIGTERM, and reads the note's title back from the database to see whether the typing was stored.
 * The closing cases run in this process on a StartupHarness. The signal cases need processes of
 * their own: one starts the program itself, the other starts this test executable again in its
 * "quit-typist" serve mode, which reports on stdout once the text is in. When the database refuses
 * the save, a dialog must let the user stay or quit without it.
 */
#include "app/hearthloom.h"
#include "app/startup.h"
#include "app/unsaved_work_dialog.h"
#include "base/state/provider_container.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "program_run.h"
#include "router/router.h"
#include "router/views/router_view.h"
#include "startup_harness.h"
#include "support/app_session/app_session.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using hl::test::LocalBackend;

namespace {

const QString quitEmail = QStringLiteral("minji@example.com");
const QString quitPassword = QStringLiteral("password123");
const QString typedLine = QStringLiteral(" 마지막 줄");
// The title that `init()` stores, "장보기", followed by `typedLine` with its leading space.
const QString typedTitle = QStringLiteral("장보기 마지막 줄");
constexpr int rowWait = 10000;

QString storedTitle(const QString &noteId)
{
    return LocalBackend::instance().sqlValue(QStringLiteral("select title from public.notes where id = $1"),
                                             {noteId});
}

// Signs in through the running app, opens "/notes" and the note, and types at the end of its title
// line; the editor pane that holds the typing.
hl::NoteEditorPane *typeIntoNote(StartupHarness &harness, const QString &noteId, const QString &text)
{
    hl::test::waitFor(harness.providers().read(hl::autRepo)->signIn(quitEmail, quitPassword));
    // The location can follow the sign-in with a delay, so "/notes" is opened only after the
    // router has landed on "/command".
    if (!hl::test::waitUntil([&] { return harness.location() == u"/command"; }))
        return nullptr;
    hl::RouterView *view = harness.startup().mainWindow()->routerView();
    view->router()->go(QStringLiteral("/notes"));
    auto *screen = qobject_cast<hl::NoteScreen *>(view->currentPage());
    // The note is selected by its index below, so the list must have a value, be done loading and
    // contain the note first.
    const auto listed = [&] {
        const auto state = harness.providers().read(hl::noteWorkspaceProvider);
        return state.hasValue() && !state.isLoading() && state.value().noteIndexOf(noteId) >= 0;
    };
    if (!screen || !hl::test::waitUntil(listed))
        return nullptr;
    hl::NoteWorkspaceViewModel *notes = harness.providers().notifier(hl::noteWorkspaceProvider);
    hl::test::waitFor(notes->selectNote(notes->state().value().noteIndexOf(noteId)));
    if (!hl::test::waitUntil([&] { return screen->notePane() != nullptr; }))
        return nullptr;
    hl::NoteEditorPane *pane = screen->notePane();
    // The title is the first line: in "장보기\n우유\n" the first newline is at 3, so the caret goes to
    // 3 and the text lands before the newline.
    const int lineEnd = int(pane->controller().plainText().indexOf(u'\n'));
    pane->controller().updateSelection(lineEnd, lineEnd);
    // A committed input-method string goes through the editor's own event handling instead of
    // changing the controller directly. sendEvent() delivers it before it returns.
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QCoreApplication::sendEvent(pane->editor(), &typing);
    return pane;
}

// The child process of the session's-end case: the app's start-up road and main window over the
// local backend, a note typed into, then the event loop with SIGTERM handled as the program does.
//     --serve quit-typist <backend url> <anon key> <note id> <text>
int quitTypist(const QStringList &arguments)
{
    // The early returns use different exit codes, 2 to 4, so a failed child shows how far it came.
    if (arguments.size() != 4)
        return 2;
    StartupHarness harness;
    harness.writeEnv(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\n").arg(arguments[0], arguments[1]));
    if (harness.run({}))
        return 3;
    if (!typeIntoNote(harness, arguments[2], arguments[3]))
        return 4;
    // This must come before "typed" is printed: the parent sends SIGTERM after reading that line,
    // and the signal's default action would kill the process.
    harness.startup().endSessionOnSignals();
    QObject::connect(&harness.startup(), &hl::Startup::quitRequested, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    std::fputs("typed\n", stdout);
    // Output to a pipe is buffered; without the flush the line could stay here while the parent
    // waits for it.
    std::fflush(stdout);
    return QApplication::exec();
}

HL_REGISTER_SERVE_MODE("quit-typist", quitTypist);

} // namespace

// Leaving the app while a note holds typing no save has stored: closing the main window and the
// session's end both store it first.
class QuitRoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        const QString userId = hl::test::createAccount(quitEmail, QStringLiteral("minji"), quitPassword);
        // Title and first content line start out equal, so a changed title shows that the edited
        // first line was stored. The doubled backslash leaves `\n` for JSON to read as a newline.
        m_noteId = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.notes (creator_id, title, content) values "
                           "($1::uuid, '장보기', '[{\"insert\":\"장보기\\n우유\\n\"}]'::jsonb) returning id"),
            {userId});
    }

    void closingTheWindowStoresTheTyping()
    {
        StartupHarness harness;
        harness.writeBackendEnv();
        QVERIFY(!harness.run({}));
        QVERIFY(typeIntoNote(harness, m_noteId, typedLine));
        hl::Hearthloom &window = *harness.startup().mainWindow();

        window.close();

        // The save may end after close() has returned, so the row is polled for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(storedTitle(m_noteId), typedTitle, rowWait);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!window.findChild<hl::UnsavedWorkDialog *>());
    }

    void aRefusedSaveAsksBeforeQuitting_data()
    {
        QTest::addColumn<bool>("quitAnyway");
        QTest::newRow("stay") << false;
        QTest::newRow("quit anyway") << true;
    }

    // The user chooses: stay, with the typing still in the editor, or quit without it.
    void aRefusedSaveAsksBeforeQuitting()
    {
        QFETCH(bool, quitAnyway);
        StartupHarness harness;
        harness.writeBackendEnv();
        QVERIFY(!harness.run({}));
        // A QPointer turns null if the pane is destroyed, so the later check really shows that the
        // pane survived either answer.
        const QPointer<hl::NoteEditorPane> pane = typeIntoNote(harness, m_noteId, typedLine);
        QVERIFY(pane);
        hl::Hearthloom &window = *harness.startup().mainWindow();
        const hl::test::RefusedPrivilege refused(QStringLiteral("update"), QStringLiteral("public.notes"));

        window.close();

        hl::UnsavedWorkDialog *question = nullptr;
        // The assignment sits inside the retried condition, so each attempt searches again and
        // `question` ends up pointing at the visible dialog.
        QTRY_VERIFY_WITH_TIMEOUT((question = window.findChild<hl::UnsavedWorkDialog *>()) &&
                                     question->isVisible(),
                                 rowWait);
        QVERIFY(window.isVisible());
        QTest::mouseClick(
            question->findChild<QPushButton *>(quitAnyway ? QStringLiteral("quitButton") : QStringLiteral("stayButton")),
            Qt::LeftButton);
        QTRY_VERIFY(!window.findChild<hl::UnsavedWorkDialog *>());
        QTRY_COMPARE(window.isVisible(), !quitAnyway);
        QCOMPARE(storedTitle(m_noteId), QStringLiteral("장보기"));
        QVERIFY(pane);
        // Neither answer touches the editor: even after quitting, the pane holds the typing while
        // the row keeps the old title.
        QCOMPARE(pane->controller().plainText(), typedTitle + QStringLiteral("\n우유\n"));
    }

    // The program itself, told to terminate: it ends as a program that quit, not as one killed.
    void theProgramEndsNormallyWhenTerminated()
    {
        const ProgramHome home;
        ProgramRun program(home, {});
        QVERIFY2(program.waitForLine(QStringLiteral("Desktop notifications initialized.")),
                 qPrintable(program.lines().join('\n')));

        program.terminate();

        QVERIFY(program.waitForExit(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(program.lines().contains(QStringLiteral("Saving before the session ends")),
                 qPrintable(program.lines().join('\n')));
    }

    // The session's end in a process of its own: SIGTERM stores the typing before the app quits.
    void theSessionsEndStoresTheTyping()
    {
        QProcess typist;
        // Only stdout is searched for the marker; the child's errors pass through to the test's
        // own stderr.
        typist.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        typist.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--serve"), QStringLiteral("quit-typist"),
                      LocalBackend::instance().url().toString(), LocalBackend::instance().anonKey(), m_noteId,
                      typedLine});
        QVERIFY2(typist.waitForStarted(), qPrintable(typist.errorString()));
        QByteArray said;
        // Output can arrive in pieces, so it is collected until the marker shows. The loop also
        // ends when the child exits or stays silent for 60 seconds; that limit holds per read, not
        // for the whole wait.
        while (!said.contains("typed\n") && typist.state() == QProcess::Running && typist.waitForReadyRead(60000))
            said += typist.readAllStandardOutput();
        QVERIFY2(said.contains("typed\n"), said.constData());
        // The old title here proves that nothing stored the typing before the signal.
        QCOMPARE(storedTitle(m_noteId), QStringLiteral("장보기"));

        typist.terminate();

        QVERIFY(typist.waitForFinished(30000));
        // A process killed by SIGTERM would report CrashExit instead.
        QCOMPARE(typist.exitStatus(), QProcess::NormalExit);
        QCOMPARE(typist.exitCode(), 0);
        // No polling here: the child has ended, so its save must have finished before it quit.
        QCOMPARE(storedTitle(m_noteId), typedTitle);
    }

private:
    QString m_noteId;
};

HL_REGISTER_TEST(QuitRoadTest);
#include "tst_quit_road.moc"
