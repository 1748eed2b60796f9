#pragma once

#include "base/config/env_map.h"

#include <QString>

namespace hl {

// Reads and parses a UTF-8 `.env` file; throws EnvFileError naming the file when it cannot be read.
EnvMap loadEnvFile(const QString &path);

} // namespace hl
