#pragma once

#include "support/app_session/page_host.h"

#include <QString>

#include <memory>

namespace hl {
class NoteScreen;
}

namespace hl::test {

// Shows `screen` in a 1280 × 800 window that takes it over, and waits until the page has its lists
// (the workspace view model is neither loading nor without a value); says so when they never come.
std::unique_ptr<PageHost> showNotesPage(NoteScreen *screen);

// Opens, as a user does, the only note of another user that the page's search panel finds for
// `text`; false when it finds none or more.
bool openSharedFromSearch(NoteScreen &screen, const QString &text);

} // namespace hl::test
