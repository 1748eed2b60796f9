/*
 * Holds the program's one save hook; calling it while empty throws std::bad_function_call.
 */
#include "features/notes/note_save_callback.h"

namespace hl {

NoteSaveCallback globalNoteSaveCallback;

} // namespace hl
