#include "pane_fixture.h"

#include "features/notes/views/pane/note_editor_pane.h"
#include "support/async_wait.h"
#include "ui/message_bar.h"
#include "ui/provider_scope.h"

#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

namespace hl::test {

PaneFixture::PaneFixture()
    : m_alice(std::make_unique<NotesUser>(QStringLiteral("alice")))
    , m_bob(std::make_unique<NotesUser>(QStringLiteral("bob")))
    , m_aliceWindow(std::make_unique<QWidget>())
    , m_bobWindow(std::make_unique<QWidget>())
{
    for (QWidget *window : {m_aliceWindow.get(), m_bobWindow.get()}) {
        window->resize(1280, 760);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    setProviderScope(m_aliceWindow.get(), m_alice->providers());
    setProviderScope(m_bobWindow.get(), m_bob->providers());
}

PaneFixture::~PaneFixture()
{
    // The windows' widgets watch the users' containers: they go first.
    m_aliceWindow.reset();
    m_bobWindow.reset();
}

QString PaneFixture::aliceNote(const QStringList &lines, bool shared)
{
    NoteModel note;
    note.title = lines.value(0);
    note.content = paneLines(lines);
    note.creatorId = m_alice->id();
    note.isShared = shared;
    note.canFork = shared;
    note.createdAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    return hl::test::waitFor(m_alice->repository().insertNote(note));
}

NoteModel PaneFixture::stored(NotesUser &user, const QString &noteId)
{
    return hl::test::waitFor(user.repository().getNote(noteId));
}

NoteEditorPane *PaneFixture::openPane(QWidget &window, const NoteModel &note)
{
    auto *pane = new NoteEditorPane(note, nullptr, &window);
    window.layout()->addWidget(pane);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("The pane's window was not exposed.");
    return pane;
}

QJsonArray paneLines(const QStringList &lines)
{
    QJsonArray document;
    for (const QString &line : lines)
        document.append(QJsonObject{{QStringLiteral("insert"), QString(line + u'\n')}});
    return document;
}

QString shownMessageBar(QWidget &widget)
{
    MessageBar *bar = nullptr;
    const bool shown = hl::test::waitUntil(
        [&] {
            return (bar = widget.window()->findChild<MessageBar *>(QStringLiteral("messageBar"))) != nullptr;
        },
        10000);
    return shown ? bar->text() : QStringLiteral("(no message bar)");
}

} // namespace hl::test
