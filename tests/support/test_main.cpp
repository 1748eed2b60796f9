// The main of every test area: runs each registered test class in turn.
// "-class Name" (repeatable) limits the run to those classes; other arguments go to QTest.
// "--serve <name> ..." runs a registered serve mode instead: a peer process a test started.
#include "test_registry.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

    QStringList onlyClasses;
    QStringList qtestArgs{app.arguments().value(0)};
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-class") && i + 1 < args.size())
            onlyClasses << args[++i];
        else
            qtestArgs << args[i];
    }

    int failures = 0;
    int classes = 0;
    for (const auto &test : hl::test::registeredTests()) {
        if (!onlyClasses.isEmpty() && !onlyClasses.contains(QLatin1String(test.name)))
            continue;
        std::unique_ptr<QObject> object = test.factory();
        failures += QTest::qExec(object.get(), qtestArgs);
        ++classes;
    }
    std::printf("%d test classes run, %d with failures\n", classes, failures);
    hl::test::setFailedClassCount(failures);
    return failures == 0 ? 0 : 1;
}
