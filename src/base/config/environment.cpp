/*
 * Holds one process-wide EnvMap, empty until setEnvironment() replaces its content as a whole.
 */
#include "base/config/environment.h"

namespace hl {

namespace {

EnvMap &processEnvironment()
{
    static EnvMap map;
    return map;
}

} // namespace

const EnvMap &environment()
{
    return processEnvironment();
}

void setEnvironment(EnvMap map)
{
    processEnvironment() = std::move(map);
}

} // namespace hl
