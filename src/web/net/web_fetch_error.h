#pragma once

#include "base/error/app_exception.h"

namespace hl::web {

// A fetch that got no usable answer: an address that is no web address, no connection, no answer in
// time, or an answer too large.
class WebFetchError : public AppException
{
public:
    enum class Kind { Refused, Network, Timeout, TooLarge };

    WebFetchError(Kind kind, QString message);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace hl::web
