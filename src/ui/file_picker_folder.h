#pragma once

#include <QString>

namespace hl {

// Where the file and folder pickers open: the user's home. Left empty, a picker opens in the process's
// working directory, which is wherever the app was started from (often its own build or install folder).
QString filePickerStartFolder();

} // namespace hl
