#pragma once

#include "features/ai/models/picked_file.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace hl {

// The bytes of a picked file: its own bytes when it has them, else the file read from its path on a
// worker thread; none when it has neither. An unreadable path throws AppException.
QCoro::Task<std::optional<QByteArray>> pickedFileContent(PickedFile file);

} // namespace hl
