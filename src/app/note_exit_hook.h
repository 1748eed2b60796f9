#pragma once

#include <QCoroTask>

namespace hl {

// Run before the router leaves the notes page: saves the open note through the page's save hook, if
// one is registered. Never fails, so leaving is never blocked.
QCoro::Task<void> saveNoteBeforeLeaving();

} // namespace hl
