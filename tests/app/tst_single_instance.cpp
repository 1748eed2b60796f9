/*
 * Checks that the first start on a folder keeps running and that a later one passes its arguments
 * to it and ends. A claim is made either in this process, where the signal can be spied on, or in
 * a peer process: startPeer() runs this same test binary in serve mode, which calls
 * claimInstance() and turns the outcome into an exit code. The folder path is what ties the two
 * sides together, so the cases take temporary folders of their own.
 */
#include "app/single_instance.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Exit codes of the "claim-instance" peer, one per outcome.
constexpr int handedOverCode = 0;
constexpr int runningCode = 10;
constexpr int unreachableCode = 11;

// Another start of the program, in a process of its own: claims the instance in the folder given
// first, with the arguments after it. As the running instance ("--hold") it says "running" and stays
// until it is killed.
int claimInstance(const QStringList &arguments)
{
    // value() gives an empty string past the end, so a peer started with the folder alone does not
    // hold. With {folder, "--hold"} the claim below gets an empty list, with {folder, "--url=x"}
    // it gets {"--url=x"}.
    const bool hold = arguments.value(1) == QLatin1String("--hold");
    hl::SingleInstance instance(arguments.value(0));
    switch (instance.claim(arguments.mid(hold ? 2 : 1))) {
    case hl::SingleInstance::Outcome::HandedOver:
        return handedOverCode;
    case hl::SingleInstance::Outcome::Unreachable:
        return unreachableCode;
    case hl::SingleInstance::Outcome::Running:
        break;
    }
    if (!hold)
        return runningCode;
    std::printf("running\n");
    // Standard output is a pipe here and so fully buffered; without the flush the line would stay
    // in the buffer while the event loop runs, and crashedRunIsTakenOver() would wait in vain.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

HL_REGISTER_SERVE_MODE("claim-instance", claimInstance);

void startPeer(QProcess &peer, const QString &folder, const QStringList &arguments)
{
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(),
               QStringList{QStringLiteral("--serve"), QStringLiteral("claim-instance"), folder} + arguments);
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void laterStartHandsItsArgumentsOver_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("reset link") << QStringList{
            QStringLiteral("--url=app://com.orvendel/reset-password?code=5a6b7c")};
        // A line break, quotes, a backslash and an empty last entry show whether the list survives
        // as a list: the same three entries must arrive.
        QTest::newRow("text that needs quoting")
            << QStringList{QStringLiteral("첫 줄\n둘째 줄"), QStringLiteral("\"quoted\" \\ end"), QString()};
    }

    void laterStartHandsItsArgumentsOver()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        hl::SingleInstance running(folder.path());
        QCOMPARE(running.claim({}), hl::SingleInstance::Outcome::Running);
        QSignalSpy received(&running, &hl::SingleInstance::argumentsReceived);

        QProcess later;
        startPeer(later, folder.path(), arguments);

        // This wait runs the event loop of this process, where the running instance lives; waiting
        // for the peer's end first would block that loop.
        QVERIFY(received.wait(30000));
        QCOMPARE(received.first().first().toStringList(), arguments);
        QVERIFY(later.waitForFinished(30000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), handedOverCode);
        QCOMPARE(received.size(), 1);
    }

    // A run that crashed leaves its lock and its socket behind; the next start runs all the same, and
    // the start after that reaches it.
    void crashedRunIsTakenOver()
    {
        QTemporaryDir folder;
        QProcess crashed;
        startPeer(crashed, folder.path(), {QStringLiteral("--hold")});
        QVERIFY(crashed.waitForReadyRead(30000));
        QCOMPARE(crashed.readAll(), QByteArray("running\n"));
        // Killed without a chance to clean up, and only after "running" has shown that the claim
        // was made.
        crashed.kill();
        QVERIFY(crashed.waitForFinished(30000));
        // Asked for its paths only; it never claims.
        hl::SingleInstance probe(folder.path());
        QVERIFY(QFile::exists(probe.lockPath()));
        QVERIFY(QFile::exists(probe.socketPath()));

        hl::SingleInstance running(folder.path());
        QCOMPARE(running.claim({}), hl::SingleInstance::Outcome::Running);
        QSignalSpy received(&running, &hl::SingleInstance::argumentsReceived);
        QProcess later;
        startPeer(later, folder.path(), {QStringLiteral("--url=app://com.orvendel/welcome")});
        QVERIFY(received.wait(30000));
        QCOMPARE(received.first().first().toStringList(),
                 QStringList{QStringLiteral("--url=app://com.orvendel/welcome")});
        QVERIFY(later.waitForFinished(30000));
        QCOMPARE(later.exitCode(), handedOverCode);
    }

    // Once the running instance has ended normally, the next start is the running one itself.
    void startAfterTheRunningOneEndedRuns()
    {
        QTemporaryDir folder;
        {
            // The inner block destroys the instance before the peer starts, which is the normal
            // end meant here.
            hl::SingleInstance first(folder.path());
            QCOMPARE(first.claim({}), hl::SingleInstance::Outcome::Running);
        }
        QProcess next;
        startPeer(next, folder.path(), {});
        QVERIFY(next.waitForFinished(30000));
        QCOMPARE(next.exitCode(), runningCode);
    }

    void instancesOfOtherFoldersDoNotMeet()
    {
        QTemporaryDir mine;
        QTemporaryDir others;
        hl::SingleInstance running(mine.path());
        QCOMPARE(running.claim({}), hl::SingleInstance::Outcome::Running);
        QProcess other;
        // The first instance is still alive here, so a claim shared between folders would not end
        // with runningCode.
        startPeer(other, others.path(), {});
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), runningCode);
    }
};

HL_REGISTER_TEST(SingleInstanceTest);
#include "tst_single_instance.moc"
