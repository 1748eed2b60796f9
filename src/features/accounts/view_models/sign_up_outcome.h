#pragma once

namespace hl {

// How a sign-up ended when the backend accepted it: signed in at once, or with an account that must
// confirm its e-mail address before it can sign in (the backend then gives no session).
enum class SignUpOutcome {
    NotSubmitted,
    SignedIn,
    ConfirmationRequired,
};

} // namespace hl
