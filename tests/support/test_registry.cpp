#include "test_registry.h"

namespace hl::test {

std::vector<RegisteredTest> &registeredTests()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

bool registerTest(const char *name, TestFactory factory)
{
    registeredTests().push_back({name, std::move(factory)});
    return true;
}

} // namespace hl::test
