#pragma once

#include "base/state/provider.h"
#include "features/notes/repo/note_repository.h"

#include <memory>

namespace hl {

// The one NoteRepository, over the process's backend client, kept for the life of the container.
extern const Provider<std::shared_ptr<NoteRepository>> noteRepository;

} // namespace hl
