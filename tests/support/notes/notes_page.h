#pragma once

#include "support/app_session/page_host.h"

#include <memory>

namespace hl {
class NoteScreen;
}

namespace hl::test {

// Shows `screen` in a 1280 × 800 window that takes it over, and waits until the page has its lists
// (the workspace view model is neither loading nor without a value); says so when they never come.
std::unique_ptr<PageHost> showNotesPage(NoteScreen *screen);

} // namespace hl::test
