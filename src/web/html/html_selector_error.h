#pragma once

#include "base/error/app_exception.h"

namespace hl::web {

// A CSS selector the parser does not understand.
class HtmlSelectorError : public AppException
{
public:
    explicit HtmlSelectorError(const QString &selector);
};

} // namespace hl::web
