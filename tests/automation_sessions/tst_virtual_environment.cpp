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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using hl::VirtualEnvironment;
using hl::VirtualEnvironmentManager;
using hl::test::environmentWaitMs;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sharedFolder(const QString &base)
{
    return base + QStringLiteral("/venv_shared_environment");
}

} // namespace

class VirtualEnvironmentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        VirtualEnvironmentManager manager(base.path());
        const QString taken = sharedFolder(base.path());
        QVERIFY(writeFile(taken + QStringLiteral("/keep.txt"), "not yours"));
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (kind == QStringLiteral("foreign venv")) {
            QVERIFY(QDir().mkpath(taken + QStringLiteral("/bin")));
            QVERIFY(QFile::link(python, taken + QStringLiteral("/bin/python")));
            QVERIFY(QFile::link(python, taken + QStringLiteral("/bin/pip")));
        } else if (kind == QStringLiteral("broken")) {
            QVERIFY(writeFile(taken + u'/' + VirtualEnvironment::markerFileName,
                              manager.systemPythonPath().toUtf8() + '\n'));
        }

        const auto environment = hl::test::waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(environment->directory(), taken + QStringLiteral("_1"));
        QVERIFY(environment->hasMarker());
        QVERIFY(QFileInfo(environment->getPythonExecutablePath()).isExecutable());

        hl::test::waitFor(manager.cleanup());
        QVERIFY(!QFileInfo::exists(environment->directory()));
        QCOMPARE(readFile(taken + QStringLiteral("/keep.txt")), QByteArray("not yours"));
    }

    void reusesItsOwnAndDeletesItOnlyAfterItsChildrenEnd()
    {
        QTemporaryDir base;
        VirtualEnvironmentManager first(base.path());
        const auto made = hl::test::waitFor(first.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(made->directory(), sharedFolder(base.path()));
        QVERIFY(writeFile(made->directory() + QStringLiteral("/left-by-a-test"), "x"));

        // Another run of the program finds the folder it made and uses it as it is.
        VirtualEnvironmentManager later(base.path());
        const auto reused = hl::test::waitFor(later.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(reused->directory(), made->directory());
        QVERIFY(QFile::exists(made->directory() + QStringLiteral("/left-by-a-test")));

        hl::PythonSession session(later, hl::PythonSessionKind::Global);
        hl::test::waitFor(session.start(), 60000);
        QVERIFY(session.isActive());
        auto cleanup = later.cleanup();
        // The child still runs from the folder: the clean-up waits for it.
        QVERIFY(QFileInfo::exists(reused->getPythonExecutablePath()));
        hl::test::waitFor(session.close());
        hl::test::waitFor(std::move(cleanup));
        QVERIFY(!QFileInfo::exists(made->directory()));
    }

    void buildsFromTheInterpreterTheUserSet()
    {
        QTemporaryDir base;
        const QString log = base.filePath(QStringLiteral("interpreter.log"));
        const QString wrapper = base.filePath(QStringLiteral("chosen-python"));
        QVERIFY(writeFile(wrapper, "#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(log) +
                                       "'\nexec python3 \"$@\"\n"));
        QVERIFY(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        VirtualEnvironmentManager manager(base.filePath(QStringLiteral("data")));
        manager.setUserPythonPath(wrapper);
        QCOMPARE(manager.systemPythonPath(), wrapper);

        QVERIFY(hl::test::waitFor(manager.isPythonInstalled(), 60000));
        const auto environment = hl::test::waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
        QCOMPARE(environment->madeFrom(), wrapper);
        const QList<QByteArray> calls = readFile(log).split('\n');
        QCOMPARE(calls.value(0), QByteArray("--version"));
        QCOMPARE(calls.value(1), "-m venv " + QFile::encodeName(environment->directory()));
        hl::test::waitFor(manager.cleanup());
    }

    void reportsAnInterpreterThatCannotStart()
    {
        QTemporaryDir base;
        VirtualEnvironmentManager manager(base.filePath(QStringLiteral("data")));
        manager.setUserPythonPath(base.filePath(QStringLiteral("no-such-python")));
        QVERIFY(!hl::test::waitFor(manager.isPythonInstalled()));
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(manager.getVirtualEnvironment()));
        // The half-made folder is removed again: only this program made it.
        QVERIFY(!QFileInfo::exists(sharedFolder(base.filePath(QStringLiteral("data")))));
    }
};

HL_REGISTER_TEST(VirtualEnvironmentTest);

#include "tst_virtual_environment.moc"
