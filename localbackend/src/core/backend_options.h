#pragma once

namespace hl::localbackend {

// How the backend was asked to behave, from its command line.
struct BackendOptions
{
    // Sign-up leaves the address unconfirmed and mails a link to confirm it, as a hosted project
    // does by default; until then the account cannot sign in.
    bool confirmEmail = false;
};

} // namespace hl::localbackend
