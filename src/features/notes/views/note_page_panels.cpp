/*
 * Gives the abstract panel interface its one out-of-line definition, the destructor.
 */
#include "features/notes/views/note_page_panels.h"

namespace hl {

NotePagePanels::~NotePagePanels() = default;

} // namespace hl
