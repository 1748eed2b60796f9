#pragma once

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// Deletes the signed-in user's account, then ends the session. False when nobody is signed in
// (nothing happens); a failure reaches the caller, and the user stays signed in unless it came after
// the account was deleted.
QCoro::Task<bool> deleteSignedInAccount(ProviderContainer &providers);

} // namespace hl
