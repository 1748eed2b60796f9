#pragma once

#include "base/error/app_exception.h"

namespace hl {

// A `.env` file that is missing or cannot be read.
class EnvFileError : public AppException
{
public:
    using AppException::AppException;
};

} // namespace hl
