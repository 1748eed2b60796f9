#pragma once

#include "support/app_session/page_host.h"

#include <QString>

#include <memory>

namespace hl {
class NotePagePanels;
class NoteScreen;
} // namespace hl

namespace hl::test {

// The panels the app hands the notes page and its panes.
std::shared_ptr<const NotePagePanels> notePagePanels();

// The notes page over the test's providers, with the app's panels; show it with showNotesPage().
NoteScreen *newNotesPage();

// Shows `screen` in a 1280 × 800 window that takes it over, and waits until the page has its lists
// (the workspace view model is neither loading nor without a value); says so when they never come.
std::unique_ptr<PageHost> showNotesPage(NoteScreen *screen);

// Opens, as a user does, the only note of another user that the page's search panel finds for
// `text`; false when it finds none or more.
bool openSharedFromSearch(NoteScreen &screen, const QString &text);

} // namespace hl::test
