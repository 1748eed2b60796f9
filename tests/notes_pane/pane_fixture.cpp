/*
 * Gives the pane tests one window each for alice and bob with a margin-free layout, and puts a
 * NoteEditorPane in it on request. A test stores a note with aliceNote, reads it back with stored
 * as the user who will look at it, and hands the result to openPane.
 */
#include "pane_fixture.h"

#include "features/collab/views/collab_note_page_panels.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "support/async_wait.h"

#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace hl::test {

PaneFixture::PaneFixture() : NotesPairFixture(QSize(1280, 760))
{
    for (QWidget *window : {&aliceWindow(), &bobWindow()}) {
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
}

QString PaneFixture::aliceNote(const QStringList &lines, bool shared)
{
    return insertAliceNote(lines.value(0), linesDocument(lines), shared);
}

NoteModel PaneFixture::stored(NotesUser &user, const QString &noteId)
{
    return hl::test::waitFor(user.repository().getNote(noteId));
}

NoteEditorPane *PaneFixture::openPane(QWidget &window, const NoteModel &note)
{
    // A window other than alice's counts as bob's, and the window owns the pane as its parent.
    NotesUser &user = &window == &aliceWindow() ? alice() : bob();
    auto *pane = new NoteEditorPane(user.providers(), note, nullptr, std::make_shared<CollabNotePagePanels>(),
                                    &window);
    window.layout()->addWidget(pane);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("The pane's window was not exposed.");
    return pane;
}

} // namespace hl::test
