#pragma once

#include <QString>

#include <functional>

namespace hl {

// Where a repository reports the outcome of a user's action, e.g. a page showing it as a message bar.
// Empty: nobody is told.
using MessageSink = std::function<void(const QString &message)>;

} // namespace hl
