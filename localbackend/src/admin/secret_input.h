#pragma once

#include <QString>

namespace hl::localbackend {

// Reads a secret from standard input without showing it: at a terminal it asks with `prompt` on
// standard error and turns echo off while the user types; from a pipe it takes the whole input.
// Trailing line breaks are dropped.
QString readSecret(const QString &prompt);

} // namespace hl::localbackend
