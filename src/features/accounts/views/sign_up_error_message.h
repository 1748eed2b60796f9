#pragma once

#include <QString>

#include <exception>

namespace hl {

// What the password step shows for a failed sign-up, chosen by what the error's text contains.
QString signUpErrorMessage(const QString &errorText);

// The text of a failed sign-up as the mapping reads it: for a backend error its message and its
// code (so "user_already_exists" and "network_error" can be recognised), else the error's text.
QString signUpErrorText(const std::exception_ptr &error);

} // namespace hl
