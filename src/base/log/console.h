#pragma once

#include <QString>

namespace hl {

// The product's console output: plain lines, no levels, no log file. Never pass keys, tokens or PINs.
void printLine(const QString &line);

} // namespace hl
