#include "app/note_exit_hook.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/notes/note_save_callback.h"

#include <exception>

namespace hl {

QCoro::Task<void> saveNoteBeforeLeaving()
{
    // A copy: the page may go, and clear the slot, while its save runs.
    const NoteSaveCallback save = globalNoteSaveCallback;
    if (!save)
        co_return;
    try {
        co_await save();
        printLine(QStringLiteral("Successfully saved note before route exit"));
    } catch (...) {
        printLine(QStringLiteral("Error saving note on route exit: ") + errorText(std::current_exception()));
    }
}

} // namespace hl
