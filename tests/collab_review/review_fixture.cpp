#include "review_fixture.h"

#include "features/notes/models/note_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "ui/message_bar.h"
#include "ui/provider_scope.h"

#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace hl::test {

ReviewFixture::ReviewFixture()
    : m_alice(std::make_unique<NotesUser>(QStringLiteral("alice")))
    , m_bob(std::make_unique<NotesUser>(QStringLiteral("bob")))
    , m_aliceWindow(std::make_unique<QWidget>())
    , m_bobWindow(std::make_unique<QWidget>())
{
    for (QWidget *window : {m_aliceWindow.get(), m_bobWindow.get()})
        window->resize(1150, 720);
    setProviderScope(m_aliceWindow.get(), m_alice->providers());
    setProviderScope(m_bobWindow.get(), m_bob->providers());
}

ReviewFixture::~ReviewFixture()
{
    // The windows' widgets watch the users' containers: they go first.
    m_aliceWindow.reset();
    m_bobWindow.reset();
}

QString ReviewFixture::publishedNote(const QJsonArray &document)
{
    const NoteModel note{.id = std::nullopt,
                         .title = QStringLiteral("산책 일지"),
                         .content = document,
                         .creatorId = m_alice->id(),
                         .isShared = true,
                         .canFork = true,
                         .createdAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC)};
    return hl::test::waitFor(m_alice->repository().insertNote(note));
}

QString ReviewFixture::comment(NotesUser &user, const QString &noteId, const QString &content,
                               const std::optional<QString> &parentId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.note_comments (note_id, creator_id, content, parent_id) "
                       "values ($1, $2, $3, $4) returning id"),
        {noteId, user.id(), content, parentId ? QVariant(*parentId) : QVariant()});
}

QJsonArray linesDocument(const QStringList &lines)
{
    QJsonArray document;
    for (const QString &line : lines)
        document.append(QJsonObject{{QStringLiteral("insert"), QString(line + u'\n')}});
    return document;
}

int countOf(const QString &query, const QString &value)
{
    return LocalBackend::instance().sqlValue(query, {value}).toInt();
}

QString answerDeleteConfirmation(QWidget &parent, bool confirm)
{
    QDialog *dialog = nullptr;
    const bool shown = hl::test::waitUntil(
        [&] {
            dialog = parent.window()->findChild<QDialog *>(QStringLiteral("confirmDeleteDialog"));
            return dialog && dialog->isVisible();
        },
        10000);
    if (!shown)
        return QStringLiteral("(no confirmation shown)");
    const QString body = dialog->findChild<QLabel *>(QStringLiteral("confirmDeleteBody"))->text();
    const QString button = confirm ? QStringLiteral("deleteButton") : QStringLiteral("cancelButton");
    QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    return body;
}

QString messageBarText(QWidget &widget)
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
