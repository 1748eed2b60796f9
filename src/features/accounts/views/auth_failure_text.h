#pragma once

#include <QString>

#include <exception>

namespace hl {

// What a sign-in or password page says about a failed auth call: the product's words for a refusal
// the user can act on (wrong password, an expired link, a weak password), else `shownText` with the
// reason a server could not be reached or refused. The server's own message is for the log only.
QString authFailureText(const std::exception_ptr &failure, const QString &shownText);

} // namespace hl
