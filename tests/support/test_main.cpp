// The main of every test area: runs each registered test class in turn.
// "-class Name" (repeatable) limits the run to those classes, and a test function named on the command
// line runs in the classes that have it; a class or function that matches nothing fails the run, as
// does a run with no class at all. A skipped function fails the run too: a test that cannot run here
// has not passed. Other arguments go to QTest.
// "--serve <name> ..." runs a registered serve mode instead: a peer process a test started.
// The product's console lines stay plain lines on stdout throughout, as in the product, where tests read
// them (ConsoleCapture, a child's output).
#include "base/log/console_output.h"
#include "fatal_signal_actions.h"
#include "private_session_bus.h"
#include "skip_log.h"
#include "test_registry.h"
#include "test_selection.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

void complain(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// QTest::qExec, with the console lines taken back from the handler QTest installs while a class runs
// (which would print them as its own "QINFO" lines).
int runTestClass(QObject *object, const QStringList &arguments)
{
    std::vector<QByteArray> texts;
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    QTest::qInit(object, int(argv.size()), argv.data());
    int failed = 0;
    {
        const hl::ConsoleOutput consoleOutput;
        failed = QTest::qRun();
    }
    QTest::qCleanup();
    return failed;
}

} // namespace

int main(int argc, char **argv)
{
    const hl::ConsoleOutput consoleOutput;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("hearthloom-tests"));

    if (app.arguments().value(1) == QLatin1String("--serve")) {
        const hl::test::ServeMode *mode = hl::test::findServeMode(app.arguments().value(2));
        if (!mode) {
            std::fprintf(stderr, "no serve mode named %s\n", qPrintable(app.arguments().value(2)));
            return 2;
        }
        return (*mode)(app.arguments().mid(3));
    }

    const hl::test::TestSelection selection = hl::test::parseTestArguments(app.arguments().mid(1));
    QStringList registered;
    for (const auto &test : hl::test::registeredTests())
        registered << QLatin1String(test.name);
    QStringList unknown;
    for (const QString &name : selection.classes) {
        if (!registered.contains(name))
            unknown << QStringLiteral("no test class named ") + name;
    }
    QStringList unmatched = selection.functions;

    // Before any class runs: Qt connects to the session bus once, on first use, and keeps that.
    std::optional<hl::test::PrivateSessionBus> sessionBus;
    bool busWanted = false;
    bool keyringWanted = false;
    for (const QString &name : registered) {
        if (hl::test::usesSessionBus(name) &&
            (selection.classes.isEmpty() || selection.classes.contains(name))) {
            busWanted = true;
            keyringWanted = keyringWanted || hl::test::usesKeyring(name);
        }
    }
    if (busWanted)
        sessionBus.emplace(keyringWanted);

    const hl::test::SkipLog skipLog(selection.options);
    const hl::test::FatalSignalActions fatalSignalActions;
    int failures = 0;
    int classes = 0;
    QStringList skips;
    for (const auto &test : hl::test::registeredTests()) {
        const QString name = QLatin1String(test.name);
        if (!selection.classes.isEmpty() && !selection.classes.contains(name))
            continue;
        std::unique_ptr<QObject> object = test.factory();
        QStringList functions;
        for (const QString &function : selection.functions) {
            if (hl::test::hasTestFunction(*object->metaObject(), function)) {
                functions << function;
                unmatched.removeAll(function);
            }
        }
        if (!selection.functions.isEmpty() && functions.isEmpty())
            continue;
        failures += runTestClass(object.get(), QStringList{app.arguments().value(0)} +
                                                   skipLog.optionsFor(name) + functions);
        fatalSignalActions.restore();
        skips += skipLog.skipsOf(name);
        ++classes;
    }
    for (const QString &function : std::as_const(unmatched))
        unknown << QStringLiteral("no test function named ") + function;

    std::printf("%d test classes run, %d with failures\n", classes, failures);
    hl::test::setFailedClassCount(failures);
    for (const QString &problem : std::as_const(unknown))
        complain(problem);
    if (classes == 0)
        complain(QStringLiteral("no test class ran"));
    if (!skips.isEmpty()) {
        complain(QStringLiteral("%1 skipped, which is no pass; make each run here:").arg(skips.size()));
        for (const QString &skip : std::as_const(skips))
            complain(QStringLiteral("  ") + skip);
    }
    return failures == 0 && unknown.isEmpty() && classes > 0 && skips.isEmpty() ? 0 : 1;
}
