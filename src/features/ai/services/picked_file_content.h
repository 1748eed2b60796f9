#pragma once

#include "features/ai/models/picked_file.h"

#include <QByteArray>

#include <optional>

namespace hl {

// The bytes of a picked file: its own bytes when it has them, else the file read from its path;
// none when it has neither. An unreadable path throws AppException.
std::optional<QByteArray> pickedFileContent(const PickedFile &file);

} // namespace hl
