/*
 * Checks what `hl::printLine` writes and which areas' lines Qt's logging rules let through. The
 * in-process cases capture the output of this run. The filter cases start this same executable
 * again with `--serve`, because Qt takes `QT_LOGGING_RULES` from the environment a process starts
 * with. The child prints four fixed lines, and the parent compares its standard output with the
 * lines each rule should leave.
 */
#include "base/log/console.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTest>

namespace {

const QLoggingCategory notesArea("hl.notes", QtInfoMsg);
const QLoggingCategory backendArea("hl.backend", QtInfoMsg);
const QLoggingCategory chatArea("hl.chat", QtInfoMsg);

// The lines carry edge spaces, quotes, a percent sign and a backslash followed by the letter n, so
// any trimming, quoting or formatting on the way out would show up as a difference.
const QString notesLine = QStringLiteral("로그인 실패: ");
const QString backendLine = QStringLiteral("  Session \"kept\" for the next run");
const QString chatLine = QStringLiteral("Error: 100% done\\n");
const QString ownLine = QStringLiteral("the test's own area");

// The child's side: one line in each area, then the line of this file's own area.
int printAreaLines(const QStringList &)
{
    hl::printLine(notesArea, notesLine);
    hl::printLine(backendArea, backendLine);
    hl::printLine(chatArea, chatLine);
    hl::printLine(ownLine);
    return 0;
}

// The name must match the argument that `rulesFilterAreas` passes after `--serve`.
HL_REGISTER_SERVE_MODE("console-area-lines", printAreaLines);

} // namespace

class ConsoleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsKoreanLine() { hl::printLine(QStringLiteral("로그인 실패: ")); }

    void printsThisTargetsArea()
    {
        // The `hl.test=false` row below relies on this name to silence `ownLine`.
        QCOMPARE(QByteArray(hl::logArea().categoryName()), QByteArray("hl.test"));
    }

    void linesArePlainWhileATestRuns()
    {
        hl::test::ConsoleCapture capture;
        hl::printLine(notesArea, notesLine);
        hl::printLine(QStringLiteral("QINFO  : looks like the framework's"));
        QCOMPARE(capture.text(), notesLine + u'\n' + QStringLiteral("QINFO  : looks like the framework's\n"));
    }

    void rulesFilterAreas_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{notesLine, backendLine, chatLine, ownLine};
        QTest::addRow("no rules") << QString() << all;
        QTest::addRow("one area off")
            << QStringLiteral("hl.notes=false") << QStringList{backendLine, chatLine, ownLine};
        QTest::addRow("its info level off")
            << QStringLiteral("hl.backend.info=false") << QStringList{notesLine, chatLine, ownLine};
        QTest::addRow("the target's own area off")
            << QStringLiteral("hl.test=false") << QStringList{notesLine, backendLine, chatLine};
        QTest::addRow("every area off") << QStringLiteral("hl.*=false") << QStringList();
        // Qt applies rules in order and the last match wins, so `hl.chat=true` has to follow the
        // wildcard.
        QTest::addRow("all off but one")
            << QStringLiteral("hl.*=false;hl.chat=true") << QStringList{chatLine};
        QTest::addRow("debug on everywhere") << QStringLiteral("*.debug=true") << all;
        QTest::addRow("another library's area") << QStringLiteral("qt.*=false") << all;
    }

    void rulesFilterAreas()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, expected);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Rules inherited from the calling shell would otherwise leak into the "no rules" row.
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (!rules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--serve"), QStringLiteral("console-area-lines")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QString printed = QString::fromUtf8(child.readAllStandardOutput());
        // `join` puts breaks only between lines, so the last one is added here; an empty list must
        // give no output at all, not a lone line break.
        QCOMPARE(printed, expected.isEmpty() ? QString() : expected.join(u'\n') + u'\n');
        QVERIFY2(!child.readAllStandardError().contains("hl."), "a line reached the error stream");
    }
};

HL_REGISTER_TEST(ConsoleTest);
#include "tst_console.moc"
