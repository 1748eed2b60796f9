#pragma once

#include <QCoroTask>

#include <functional>

namespace hl {

// Saves the open note. The notes page sets it while it is shown and clears it when it goes, so the
// router can save before the user leaves the page; empty while no notes page exists.
using NoteSaveCallback = std::function<QCoro::Task<void>()>;

extern NoteSaveCallback globalNoteSaveCallback;

} // namespace hl
