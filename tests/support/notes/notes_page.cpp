#include "support/notes/notes_page.h"

#include "base/state/provider_container.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "support/async_wait.h"
#include "support/test_providers.h"

namespace hl::test {

std::unique_ptr<PageHost> showNotesPage(NoteScreen *screen)
{
    auto host = std::make_unique<PageHost>(screen);
    host->resize(1280, 800);
    host->show();
    const bool loaded = waitUntil([] {
        const auto state = providers().read(noteWorkspaceProvider);
        return state.hasValue() && !state.isLoading();
    });
    if (!loaded)
        qWarning("The notes page did not load its lists.");
    return host;
}

} // namespace hl::test
