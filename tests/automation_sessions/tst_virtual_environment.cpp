/*
 * Drives the virtual environment manager against real folders and checks which folder it takes,
 * reuses, moves aside or deletes. The tests put folders or a small interpreter script into a
 * temporary directory, point a manager at it, wait for the environment it hands out, then call its
 * clean-up and look at what is left on disk. What the manager may touch hangs on the marker file
 * inside a folder, not on the folder's name. Clean-up returns a future, so several tests look at
 * the disk between starting it and waiting for it.
 */
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/test_registry.h"

#include "base/error/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

using hl::VirtualEnvironment;
using hl::VirtualEnvironmentManager;
using hl::test::environmentWaitMs;

namespace {

// Creates missing parent folders first, because opening a file for writing does not. The chain
// stops at the first step that fails, and a short write counts as failure too. An existing file is
// replaced, and its content is on disk on return because the QFile closes as it leaves scope.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so a caller that compares with non-empty content
// also proves that the file still exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sharedFolder(const QString &base)
{
    return base + QStringLiteral("/venv_shared_environment");
}

// Hidden entries count as well, so a leftover dot file or a folder moved aside cannot slip past a
// check for an empty list. Sorting by name makes the result comparable to a fixed list. A folder
// that does not exist also gives an empty list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Each slot makes its own temporary directory before its managers, so the managers are destroyed
// first and no slot meets another's folders.
class VirtualEnvironmentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // In all three rows the usual folder is already taken. They differ in what it lacks: the plain
    // one has neither marker nor interpreter, the foreign one has an interpreter but no marker,
    // and the broken one has a marker but no interpreter.
    void leavesFoldersItDidNotMakeOrCannotUse_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain folder of the same name") << "plain";
        QTest::newRow("someone else's environment") << "foreign venv";
        QTest::newRow("marked but its interpreter is gone") << "broken";
    }

    void leavesFoldersItDidNotMakeOrCannotUse()
    {
        QFETCH(QString, kind);
        QTemporaryDir base;
        const QString python = base.filePath(QStringLiteral("copying-python"));
        QVERIFY(hl::test::writeCopyingPython(python));
        VirtualEnvironmentManager manager(base.filePath(QStringLiteral("data")));
        manager.setUserPythonPath(python);
        const QString taken = sharedFolder(base.filePath(QStringLiteral("data")));
        // This file makes the folder exist in each row, and at the end it shows whether the
        // manager wrote over or deleted what it found.
        QVERIFY(writeFile(taken + QStringLiteral("/keep.txt"), "not yours"));
        const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // The links give the folder a working python and pip, so the missing marker is the one
        // thing that tells it from an environment of the program's own.
        if (kind == QStringLiteral("foreign venv")) {
            QVERIFY(QDir().mkpath(taken + QStringLiteral("/bin")));
            QVERIFY(QFile::link(system, taken + QStringLiteral("/bin/python")));
            QVERIFY(QFile::link(system, taken + QStringLiteral("/bin/pip")));
        } else if (kind == QStringLiteral("broken")) {
            // The marker names the same interpreter that the manager is set to, so a mismatch
            // there cannot be the reason for passing the folder over. What is missing is
            // bin/python.
            QVERIFY(writeFile(taken + u'/' + VirtualEnvironment::markerFileName,
                              manager.systemPythonPath().toUtf8() + '\n'));
        }

        const auto environment = hl::test::waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
        // A taken name is left alone and a number is added: venv_shared_environment becomes
        // venv_shared_environment_1.
        QCOMPARE(environment->directory(), taken + QStringLiteral("_1"));
        QVERIFY(environment->hasMarker());
        QVERIFY(QFileInfo(environment->getPythonExecutablePath()).isExecutable());

        hl::test::waitFor(manager.cleanup(), 60000);
        QVERIFY(!QFileInfo::exists(environment->directory()));
        QCOMPARE(readFile(taken + QStringLiteral("/keep.txt")), QByteArray("not yours"));
    }

    void reusesItsOwnAndDeletesItOnlyAfterItsChildrenEnd()
    {
        QTemporaryDir base;
        const QString python = base.filePath(QStringLiteral("copying-python"));
        QVERIFY(hl::test::writeCopyingPython(python));
        const QString data = base.filePath(QStringLiteral("data"));
        VirtualEnvironmentManager first(data);
        first.setUserPythonPath(python);
        const auto made = hl::test::waitFor(first.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(made->directory(), sharedFolder(data));
        // A file that building an environment would not create. If the second manager rebuilt the
        // folder instead of taking it over, this file would be gone.
        QVERIFY(writeFile(made->directory() + QStringLiteral("/left-by-a-test"), "x"));

        // Another run of the program finds the folder it made and uses it as it is.
        VirtualEnvironmentManager later(data);
        later.setUserPythonPath(python);
        const auto reused = hl::test::waitFor(later.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(reused->directory(), made->directory());
        QVERIFY(QFile::exists(made->directory() + QStringLiteral("/left-by-a-test")));

        hl::PythonSession session(later, hl::PythonSessionKind::Global);
        hl::test::waitFor(session.start(), 60000);
        QVERIFY(session.isActive());
        // The future is kept and not waited for here. Waiting before the session is closed would
        // run into the time limit, because the clean-up cannot finish while the child lives.
        auto cleanup = later.cleanup();
        // The child still runs from the folder: the clean-up waits for it.
        QVERIFY(QFileInfo::exists(reused->getPythonExecutablePath()));
        hl::test::waitFor(session.close());
        hl::test::waitFor(std::move(cleanup), 60000);
        QVERIFY(!QFileInfo::exists(made->directory()));
        // The whole data folder must be empty, not just the usual place, so a folder that was
        // renamed but not deleted fails here too.
        QCOMPARE(entriesOf(data), QStringList());
    }

    // The folder leaves its place at once and is deleted on a worker: the event loop goes on meanwhile,
    // and a page opened meanwhile gets an environment of its own in the usual place.
    void deletesTheFolderWhileTheEventLoopRuns()
    {
        QTemporaryDir base;
        QVERIFY(hl::test::copySharedEnvironmentInto(base.path()));
        VirtualEnvironmentManager manager(base.path());
        const auto old = hl::test::waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(old->directory(), sharedFolder(base.path()));
        QVERIFY(writeFile(old->directory() + QStringLiteral("/left-by-the-old-page"), "x"));

        // The one worker the deletion may run on is busy until the test lets it go.
        QThreadPool *pool = QThreadPool::globalInstance();
        // The global pool is shared by the whole process, so its size is remembered and put back
        // at the end.
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore held;
        pool->start([&held] { held.acquire(); });
        // A failed check returns from the slot at once, so the guard has to free the worker on
        // each way out. It is declared after the semaphore and therefore runs before the semaphore
        // is destroyed, and it waits for the worker that still refers to it. A second release
        // after the one below merely adds a permit.
        const auto restore = qScopeGuard([&] {
            held.release();
            pool->waitForDone();
            pool->setMaxThreadCount(threads);
        });

        auto cleanup = manager.cleanup();
        // No wait comes before this check: the rename has to be done by the time cleanup()
        // returns, even though the deletion has not begun.
        QVERIFY(!QFileInfo::exists(old->directory()));
        const QStringList aside = VirtualEnvironment::movedAsideIn(base.path());
        QCOMPARE(aside.size(), 1);
        QVERIFY(QFileInfo::exists(aside.first() + QStringLiteral("/left-by-the-old-page")));

        // A zero timer fires only from a running event loop, so the tick shows that the loop turns
        // while the deletion is still queued behind the held worker.
        bool ticked = false;
        QTimer::singleShot(0, [&ticked] { ticked = true; });
        QVERIFY(hl::test::waitUntil([&ticked] { return ticked; }));
        QVERIFY(!cleanup.isReady());
        QVERIFY(QFileInfo::exists(aside.first() + QStringLiteral("/left-by-the-old-page")));

        // The rename freed the usual place, so a ready environment can be put there again.
        // Preparing it and checking that it is usable both have to finish while the one worker is
        // still held.
        QVERIFY(hl::test::copySharedEnvironmentInto(base.path()));
        const auto fresh = hl::test::waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
        // The path is the same as before, so the objects are compared to show that the manager
        // does not hand out the environment it is deleting.
        QVERIFY(fresh != old);
        QCOMPARE(fresh->directory(), sharedFolder(base.path()));
        QVERIFY(!QFileInfo::exists(fresh->directory() + QStringLiteral("/left-by-the-old-page")));
        QVERIFY(hl::test::waitFor(fresh->isUsable(), 60000));

        held.release();
        hl::test::waitFor(std::move(cleanup), 60000);
        // The delayed deletion works on the moved folder, so the new environment in the usual
        // place has to survive it.
        QCOMPARE(entriesOf(base.path()), QStringList{QStringLiteral("venv_shared_environment")});
        hl::test::waitFor(manager.cleanup(), 60000);
        QCOMPARE(entriesOf(base.path()), QStringList());
    }

    // A run that ended while deleting leaves the moved folder behind; the next run's first preparation
    // deletes it, and nothing this program did not make.
    void sweepsWhatAnEarlierRunLeftAside()
    {
        QTemporaryDir base;
        QVERIFY(hl::test::copySharedEnvironmentInto(base.path()));
        // Both leftovers have the same kind of name, and just this one gets a marker. That makes
        // the marker, not the name, decide what is swept.
        const QString left = sharedFolder(base.path()) + QStringLiteral(".removing-earlier-run");
        QVERIFY(writeFile(left + u'/' + VirtualEnvironment::markerFileName, "python3\n"));
        QVERIFY(writeFile(left + QStringLiteral("/lib/module.py"), "x = 1\n"));
        const QString foreign = sharedFolder(base.path()) + QStringLiteral(".removing-not-ours");
        QVERIFY(writeFile(foreign + QStringLiteral("/keep.txt"), "not yours"));

        VirtualEnvironmentManager manager(base.path());
        const auto environment = hl::test::waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(environment->directory(), sharedFolder(base.path()));
        // Preparation may be done before the sweep is, so this waits for the folder to vanish
        // instead of checking once.
        QVERIFY(hl::test::waitUntil([&left] { return !QFileInfo::exists(left); }, 60000));
        QCOMPARE(readFile(foreign + QStringLiteral("/keep.txt")), QByteArray("not yours"));
        hl::test::waitFor(manager.cleanup(), 60000);
        QCOMPARE(entriesOf(base.path()), QStringList{QFileInfo(foreign).fileName()});
    }

    void buildsFromTheInterpreterTheUserSet()
    {
        QTemporaryDir base;
        const QString log = base.filePath(QStringLiteral("interpreter.log"));
        const QString wrapper = base.filePath(QStringLiteral("chosen-python"));
        const QString python = base.filePath(QStringLiteral("copying-python"));
        QVERIFY(hl::test::writeCopyingPython(python));
        // The script appends its arguments to the log as one line for each call and then becomes
        // the real interpreter through exec, so the caller still gets that program's output and
        // exit code.
        QVERIFY(writeFile(wrapper, "#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(log) + "'\nexec '" +
                                       QFile::encodeName(python) + "' \"$@\"\n"));
        // A newly written file is not executable, and without this the manager could not start the
        // script.
        QVERIFY(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        VirtualEnvironmentManager manager(base.filePath(QStringLiteral("data")));
        manager.setUserPythonPath(wrapper);
        QCOMPARE(manager.systemPythonPath(), wrapper);

        QVERIFY(hl::test::waitFor(manager.isPythonInstalled(), 60000));
        const auto environment = hl::test::waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(environment->madeFrom(), wrapper);
        // The order of the log follows the two waits above: the installation check comes first and
        // the build second. value() gives an empty array for a missing line, which fails the
        // comparison instead of reading past the list.
        const QList<QByteArray> calls = readFile(log).split('\n');
        QCOMPARE(calls.value(0), QByteArray("--version"));
        QCOMPARE(calls.value(1), "-m venv " + QFile::encodeName(environment->directory()));
        hl::test::waitFor(manager.cleanup(), 60000);
    }

    void reportsAnInterpreterThatCannotStart()
    {
        QTemporaryDir base;
        VirtualEnvironmentManager manager(base.filePath(QStringLiteral("data")));
        manager.setUserPythonPath(base.filePath(QStringLiteral("no-such-python")));
        // The same missing interpreter is reported in two ways: the question whether Python is
        // there answers false, while asking for an environment throws.
        QVERIFY(!hl::test::waitFor(manager.isPythonInstalled()));
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(manager.getVirtualEnvironment()));
        // The half-made folder is removed again: only this program made it.
        QVERIFY(!QFileInfo::exists(sharedFolder(base.filePath(QStringLiteral("data")))));
    }
};

HL_REGISTER_TEST(VirtualEnvironmentTest);

#include "tst_virtual_environment.moc"
