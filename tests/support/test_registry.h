#pragma once

#include <QObject>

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

} // namespace hl::test

// Registers a QObject test class with the area's shared main (tests/support/test_main.cpp).
#define HL_REGISTER_TEST(Class)                                                                          \
    static const bool hlRegistered##Class =                                                              \
        ::hl::test::registerTest(#Class, [] { return std::unique_ptr<QObject>(new Class); })
