/*
 * Prepares two signed-in users with a window each, and offers helpers for note content and message
 * bars. Notes are inserted through alice's own repository, so they pass through her client as
 * notes written in the app do.
 */
#include "support/notes/notes_pair_fixture.h"

#include "features/notes/models/note_model.h"
#include "support/async_wait.h"
#include "ui/message_bar.h"

#include <QJsonObject>
#include <QTest>

namespace hl::test {

NotesPairFixture::NotesPairFixture(QSize windowSize)
    : m_alice(std::make_unique<NotesUser>(QStringLiteral("alice")))
    , m_bob(std::make_unique<NotesUser>(QStringLiteral("bob")))
    , m_aliceWindow(std::make_unique<QWidget>())
    , m_bobWindow(std::make_unique<QWidget>())
{
    // The windows are sized but not shown; showing them is left to the test.
    m_aliceWindow->resize(windowSize);
    m_bobWindow->resize(windowSize);
}

NotesPairFixture::~NotesPairFixture()
{
    // The windows' widgets watch the users' containers: they go first.
    m_aliceWindow.reset();
    // Both windows are gone before the members are destroyed, which would otherwise happen in
    // reverse order of declaration.
    m_bobWindow.reset();
}

QString NotesPairFixture::insertAliceNote(const QString &title, const QJsonArray &content, bool shared)
{
    NoteModel note;
    note.title = title;
    note.content = content;
    note.creatorId = m_alice->id();
    note.isShared = shared;
    note.canFork = shared;
    // A fixed UTC time keeps the creation date the same on every run.
    note.createdAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    return hl::test::waitFor(m_alice->repository().insertNote(note));
}

QJsonArray linesDocument(const QStringList &lines)
{
    QJsonArray document;
    // Each line carries its own line break: "a" and "b" become the inserts "a\n" and "b\n". An
    // empty list gives an empty document.
    for (const QString &line : lines)
        document.append(QJsonObject{{QStringLiteral("insert"), QString(line + u'\n')}});
    return document;
}

QString shownMessageBar(QWidget &widget)
{
    MessageBar *bar = nullptr;
    const bool shown = waitUntil(
        [&] {
            // The condition also stores what it finds, so the bar is set whenever the wait
            // succeeds.
            return (bar = widget.window()->findChild<MessageBar *>(QStringLiteral("messageBar"))) != nullptr;
        },
        10000);
    // A timeout after 10 seconds gives this text rather than a null access, so a comparison in a
    // test shows what went wrong.
    return shown ? bar->text() : QStringLiteral("(no message bar)");
}

} // namespace hl::test
