/*
 * Builds the notes page, shows it in a host window and drives its search as a user would. The
 * page's work is asynchronous, so each step waits for the state that the next one needs: the lists
 * before the page is handed back, the search result before the tab changes, the visible row before
 * the click.
 */
#include "support/notes/notes_page.h"

#include "base/state/provider_container.h"
#include "features/collab/views/collab_note_page_panels.h"
#include "features/collab/views/search_note_widget.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "support/async_wait.h"
#include "support/test_providers.h"
#include "ui/row_view.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace hl::test {

std::shared_ptr<const NotePagePanels> notePagePanels()
{
    return std::make_shared<CollabNotePagePanels>();
}

NoteScreen *newNotesPage()
{
    return new NoteScreen(providers(), notePagePanels());
}

std::unique_ptr<PageHost> showNotesPage(NoteScreen *screen)
{
    auto host = std::make_unique<PageHost>(screen);
    host->resize(1280, 800);
    host->show();
    const bool loaded = waitUntil([] {
        const auto state = providers().read(noteWorkspaceProvider);
        return state.hasValue() && !state.isLoading();
    });
    // A page that never loads only logs a warning; the host is returned all the same, and the
    // caller's own checks have to fail.
    if (!loaded)
        qWarning("The notes page did not load its lists.");
    return host;
}

bool openSharedFromSearch(NoteScreen &screen, const QString &text)
{
    screen.sidebar()->headerButton(QStringLiteral("Search Note"))->click();
    if (!waitUntil([&] { return screen.searchPanel() && screen.searchPanel()->isVisible(); }))
        return false;
    // The page knows its panel by a general type; any other panel ends the search here with false.
    auto *found = qobject_cast<SearchNoteWidget *>(screen.searchPanel());
    if (!found)
        return false;
    SearchNoteWidget &search = *found;
    search.searchField()->setText(text);
    // Waits for exactly one hit, so that the click cannot open a wrong note; none or several run
    // into the timeout.
    if (!waitUntil([&] { return search._sharedNotes().size() == 1; }))
        return false;
    // The list of shared notes must be on the visible tab before its row has a place to click.
    search.tabs()->setCurrentIndex(1);
    RowView &others = *search.sharedNotesList();
    if (!waitUntil([&] { return others.isVisible() && others.model()->rowCount() == 1; }))
        return false;
    // An item view takes mouse input on its viewport, and visualRect() is in the viewport's
    // coordinates.
    QTest::mouseClick(others.viewport(), Qt::LeftButton, {},
                      others.visualRect(others.model()->index(0, 0)).center());
    return true;
}

} // namespace hl::test
