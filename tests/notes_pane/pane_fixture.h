#pragma once

#include "features/notes/models/note_model.h"
#include "support/notes/notes_pair_fixture.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace hl {
class NoteEditorPane;
}

namespace hl::test {

// Alice and bob (NotesPairFixture) with windows that lay out the pane they show.
class PaneFixture : public NotesPairFixture
{
public:
    PaneFixture();

    // A note of alice's holding `lines`, titled with the first; its id.
    QString aliceNote(const QStringList &lines, bool shared);
    // The stored note as `user` reads it.
    NoteModel stored(NotesUser &user, const QString &noteId);
    // The pane on `note`, filling `window` (alice's or bob's) and built with its user's providers, shown.
    NoteEditorPane *openPane(QWidget &window, const NoteModel &note);
};

} // namespace hl::test
