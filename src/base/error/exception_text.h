#pragma once

#include <QString>

#include <exception>

namespace hl {

// A caught failure as the PDF library shows and stores it: "Exception: " followed by its message.
// A failure wrapped into another ends the outer message with the inner one's text in this form.
QString exceptionText(const std::exception_ptr &error);

} // namespace hl
