/*
 * Sorts the command line into classes, functions and QTest options in a single pass, then tells
 * for each test object whether a requested function is one QTest would run. Options keep their
 * order and their values, because they are handed on to QTest as they are.
 */
#include "test_selection.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace hl::test {

namespace {

// QTest's options that take the next argument as their value, so that value is not a function name.
bool takesValue(const QString &option)
{
    static const QStringList withValue{
        QStringLiteral("-o"),
        QStringLiteral("-maxwarnings"),
        QStringLiteral("-eventdelay"),
        QStringLiteral("-keydelay"),
        QStringLiteral("-mousedelay"),
        QStringLiteral("-seed"),
        QStringLiteral("-iterations"),
        QStringLiteral("-median"),
        QStringLiteral("-minimumvalue"),
        QStringLiteral("-minimumtotal"),
        QStringLiteral("-perfcounter"),
        QStringLiteral("-repeat"),
    };
    return withValue.contains(option);
}

} // namespace

TestSelection parseTestArguments(const QStringList &arguments)
{
    TestSelection selection;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A trailing "-class" with no name after it falls through to the options. For "-class Foo
        // -o out.txt bar:tag" the result is class Foo, options "-o" and "out.txt", and function
        // "bar:tag".
        if (argument == QLatin1String("-class") && i + 1 < arguments.size()) {
            selection.classes << arguments[++i];
        } else if (argument.startsWith(u'-')) {
            selection.options << argument;
            // The value is consumed here even if it begins with a dash; otherwise "out.txt" would
            // count as a function name.
            if (takesValue(argument) && i + 1 < arguments.size())
                selection.options << arguments[++i];
        } else {
            selection.functions << argument;
        }
    }
    return selection;
}

bool hasTestFunction(const QMetaObject &test, const QString &function)
{
    // The data tag plays no part in the lookup: "bar:tag" is looked up as "bar".
    const QString name = function.section(u':', 0, 0);
    // QTest calls these itself around the tests or to fetch their data, so they are not tests in
    // their own right.
    if (name.endsWith(QLatin1String("_data")) || name == QLatin1String("init") ||
        name == QLatin1String("cleanup") || name == QLatin1String("initTestCase") ||
        name == QLatin1String("cleanupTestCase"))
        return false;
    const int index = test.indexOfMethod(QByteArray(name.toLatin1() + "()").constData());
    if (index < 0)
        return false;
    // The slots QTest runs: private, no arguments, nothing returned.
    const QMetaMethod method = test.method(index);
    return method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private &&
           method.returnMetaType() == QMetaType::fromType<void>();
}

} // namespace hl::test
