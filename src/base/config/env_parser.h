#pragma once

#include "base/config/env_map.h"

#include <QStringView>

namespace hl {

// Reads `.env` text: KEY=VALUE lines; blank lines and lines starting with '#' are skipped, and so is
// any line without '=' or with an empty or spaced key. An "export " prefix is allowed. The value is
// everything after the first '=', trimmed; a value wrapped in matching single or double quotes loses
// them and keeps its inner text as is; an unquoted value ends at a " #" comment.
EnvMap parseEnv(QStringView text);

} // namespace hl
