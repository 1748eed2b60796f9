/*
 * Drives a router built on the app's route table away from "/notes" and checks the save callback
 * that runs on the way out. The callback set in hl::globalNoteSaveCallback is a coroutine that
 * finishes only after the event loop has turned, so the tests wait for the new location before
 * they compare the run count and the console lines. A failed save is logged and does not keep the
 * user on the page.
 */
#include "app/app_route_table.h"
#include "base/error/app_exception.h"
#include "features/notes/note_save_callback.h"
#include "router/router.h"
#include "support/console_capture.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoroTimer>

namespace {

enum class Save { NotRegistered, Succeeds, Fails };

// The count goes up before the first suspension, so a save that later throws is counted too.
// `calls` is a raw pointer and must outlive the coroutine.
QCoro::Task<void> saveAfterATurn(bool fail, int *calls)
{
    ++*calls;
    // The save is asynchronous: the router must wait for it.
    QTimer turn;
    turn.start(0);
    co_await turn;
    if (fail)
        throw hl::AppException(QStringLiteral("disk full"));
}

} // namespace

class NoteExitHookTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The callbacks capture a test's local counter by reference; left in the global, one would
    // dangle once its test has returned.
    void cleanup() { hl::globalNoteSaveCallback = nullptr; }

    void leavingNotesSavesAndAlwaysLeaves_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QStringList>("console");
        QTest::newRow("no notes page") << Save::NotRegistered << 0 << QStringList();
        QTest::newRow("saved") << Save::Succeeds << 1
                               << QStringList{QStringLiteral("Successfully saved note before route exit")};
        QTest::newRow("save failed") << Save::Fails << 1
                                     << QStringList{
                                            QStringLiteral("Error saving note on route exit: disk full")};
    }

    void leavingNotesSavesAndAlwaysLeaves()
    {
        QFETCH(Save, save);
        QFETCH(int, calls);
        QFETCH(QStringList, console);
        int made = 0;
        if (save != Save::NotRegistered)
            hl::globalNoteSaveCallback = [&made, fail = save == Save::Fails] {
                return saveAfterATurn(fail, &made);
            };
        hl::Router router(hl::makeAppRouteTable(hl::test::providers()), QStringLiteral("/notes"));
        QSignalSpy moved(&router, &hl::Router::locationChanged);
        hl::test::ConsoleCapture capture;

        router.go(QStringLiteral("/calendar"));

        QTRY_COMPARE(router.location(), QStringLiteral("/calendar"));
        // One move gives one signal, also when a save took a turn in between.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(made, calls);
        QCOMPARE(capture.lines(), console);
    }

    void otherPagesAreLeftWithoutSaving()
    {
        int made = 0;
        hl::globalNoteSaveCallback = [&made] {
            return saveAfterATurn(false, &made);
        };
        hl::Router router(hl::makeAppRouteTable(hl::test::providers()), QStringLiteral("/calendar"));
        router.go(QStringLiteral("/notes"));
        router.go(QStringLiteral("/command"));
        QTRY_COMPARE(router.location(), QStringLiteral("/command"));
        // Leaving "/calendar" adds nothing and leaving "/notes" adds one; a save on both would
        // give 2.
        QCOMPARE(made, 1);
    }
};

HL_REGISTER_TEST(NoteExitHookTest);
#include "tst_note_exit_hook.moc"
