/*
 * Keeps the process-wide tables that the registration macros fill during static initialisation and
 * the shared main reads later: tests in registration order, serve modes by name.
 */
#include "test_registry.h"

#include <QHash>

namespace hl::test {

std::vector<RegisteredTest> &registeredTests()
{
    // A function-local static exists from its first use, so registrations from other source files
    // work whatever order their statics are initialised in.
    static std::vector<RegisteredTest> tests;
    return tests;
}

bool registerTest(const char *name, TestFactory factory)
{
    registeredTests().push_back({name, std::move(factory)});
    return true;
}

namespace {
int failedClasses = 0;
} // namespace

void setFailedClassCount(int count)
{
    failedClasses = count;
}

int failedClassCount()
{
    return failedClasses;
}

namespace {

QHash<QString, ServeMode> &serveModes()
{
    static QHash<QString, ServeMode> modes;
    return modes;
}

} // namespace

bool registerServeMode(const char *name, ServeMode mode)
{
    serveModes().insert(QString::fromUtf8(name), std::move(mode));
    return true;
}

// The pointer leads into the table itself, so a later registration can invalidate it.
const ServeMode *findServeMode(const QString &name)
{
    const auto found = serveModes().constFind(name);
    return found == serveModes().constEnd() ? nullptr : &found.value();
}

} // namespace hl::test
