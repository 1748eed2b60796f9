#pragma once

#include <QString>

#include <functional>

namespace hl::test {

// Runs `open`, which opens a file picker (the platform's own dialog is never used offscreen), waits for
// the picker to show and cancels it. Returns the folder the picker opened in, or an empty text when no
// picker showed.
QString folderOfFilePicker(const std::function<void()> &open);

} // namespace hl::test
