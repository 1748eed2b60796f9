#include "features/notes/views/note_screen.h"

namespace hl {

NoteScreen::NoteScreen(QWidget *parent) : QLabel(QStringLiteral("NoteScreen"), parent)
{
    setObjectName(QStringLiteral("NoteScreen"));
    setAlignment(Qt::AlignCenter);
}

} // namespace hl
