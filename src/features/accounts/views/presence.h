#pragma once

#include <QString>

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// Marks the user online or offline in the profile row. The profile view model writes the flag only
// over a profile it holds, so its load is awaited first; a profile that cannot be loaded leaves the
// flag as it is (the view model prints why). Never fails.
QCoro::Task<void> setPresence(ProviderContainer &providers, QString userId, bool online);

} // namespace hl
