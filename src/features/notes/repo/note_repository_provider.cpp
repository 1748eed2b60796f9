/*
 * Binds note storage to the process-wide backend client; its callback reads no other provider.
 */
#include "features/notes/repo/note_repository_provider.h"

#include "features/accounts/repo/process_backend_client.h"

namespace hl {

const Provider<std::shared_ptr<NoteRepository>> noteRepository{[](Ref &) {
    return std::make_shared<NoteRepository>(processBackendClient());
}};

} // namespace hl
