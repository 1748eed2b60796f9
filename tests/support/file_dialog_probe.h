#pragma once

#include <QString>

#include <functional>

namespace hl::test {

// Runs `open`, which shows a modal file picker (the platform's own dialog is never used offscreen), and
// cancels the picker as soon as it shows. Returns the folder the picker opened in, or an empty text when
// no picker showed.
QString folderOfFilePicker(const std::function<void()> &open);

} // namespace hl::test
