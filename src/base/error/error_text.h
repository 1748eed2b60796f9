#pragma once

#include <QString>

#include <exception>

namespace hl {

// The text of a caught failure as the console and the message bars show it: an AppException's message,
// another std::exception's what(), or "Unknown error" for anything else. Null gives an empty text.
QString errorText(const std::exception_ptr &error);

} // namespace hl
