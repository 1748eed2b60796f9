#pragma once

#include "base/error/app_exception.h"

namespace hl {

// A text that is not a date-time of the expected form.
class DateTimeFormatError : public AppException
{
public:
    using AppException::AppException;
};

} // namespace hl
