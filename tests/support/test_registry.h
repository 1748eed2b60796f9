#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace hl::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

struct RegisteredTest
{
    const char *name;
    TestFactory factory;
};

std::vector<RegisteredTest> &registeredTests();
bool registerTest(const char *name, TestFactory factory);

// A peer that a test starts as a child process of its own binary ("<binary> --serve <name> <args>"),
// for parts that must live in another process, such as a D-Bus service the code under test calls.
// The function gets the arguments after the name and returns the exit code.
using ServeMode = std::function<int(const QStringList &arguments)>;

bool registerServeMode(const char *name, ServeMode mode);
const ServeMode *findServeMode(const QString &name);

// How many test classes of this run failed, set by the shared main before the application ends, so
// fixtures cleaning up at exit can keep what a failure left behind.
void setFailedClassCount(int count);
int failedClassCount();

} // namespace hl::test

// Registers a QObject test class with the area's shared main (tests/support/test_main.cpp).
#define HL_REGISTER_TEST(Class)                                                                          \
    static const bool hlRegistered##Class =                                                              \
        ::hl::test::registerTest(#Class, [] { return std::unique_ptr<QObject>(new Class); })

#define HL_REGISTER_SERVE_MODE(name, function)                                                           \
    static const bool hlServeModeRegistered##function = ::hl::test::registerServeMode(name, function)
