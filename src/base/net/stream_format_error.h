#pragma once

#include "base/error/app_exception.h"

namespace hl {

// A streamed body that cannot be read as lines of text: a line or event beyond the size limit, or
// bytes that are not UTF-8 where the format demands it. The stream is broken past this point.
class StreamFormatError : public AppException
{
public:
    using AppException::AppException;
};

} // namespace hl
