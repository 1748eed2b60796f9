#pragma once

#include <QString>
#include <QStringList>

struct QMetaObject;

namespace hl::test {

// What a command line asks the shared main to run: "-class Name" picks test classes, a bare word
// ("function" or "function:tag") picks test functions, everything else is an option for QTest.
struct TestSelection
{
    QStringList classes;
    QStringList functions;
    QStringList options;
};

// `arguments` without the program name.
TestSelection parseTestArguments(const QStringList &arguments);

// Whether `function` ("name" or "name:tag") names a test function QTest would run in `test`.
bool hasTestFunction(const QMetaObject &test, const QString &function);

} // namespace hl::test
