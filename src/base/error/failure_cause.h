#pragma once

#include <QString>

#include <exception>

namespace hl {

// What the user can make of a failure: a server that cannot be reached (try again later, check the
// connection), a server that refused (no right to do it), or anything else.
enum class FailureCause { Unreachable, Refused, Other };

// The cause of a caught failure; a failure that does not say (or no failure) is Other.
FailureCause failureCause(const std::exception_ptr &failure);

// The product's sentence for a cause the user can act on, empty for Other.
QString failureCauseText(FailureCause cause);

} // namespace hl
