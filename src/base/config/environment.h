#pragma once

#include "base/config/env_map.h"

namespace hl {

// The process-wide settings that start-up loads from `.env`; empty until it has.
const EnvMap &environment();
void setEnvironment(EnvMap map);

} // namespace hl
