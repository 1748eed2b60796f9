/*
 * Writes notes and comments for the review tests, reads counts back from the database, and answers
 * the delete confirmation as a user would.
 */
#include "review_fixture.h"

#include "support/async_wait.h"
#include "support/backend/local_backend.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace hl::test {

ReviewFixture::ReviewFixture() : NotesPairFixture(QSize(1150, 720))
{
}

QString ReviewFixture::publishedNote(const QJsonArray &document)
{
    return insertAliceNote(QStringLiteral("산책 일지"), document, true);
}

QString ReviewFixture::comment(NotesUser &user, const QString &noteId, const QString &content,
                               const std::optional<QString> &parentId)
{
    // Goes straight into the table, so no comment section takes part. An empty `parentId` is bound
    // as SQL null, which makes a top-level comment.
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.note_comments (note_id, creator_id, content, parent_id) "
                       "values ($1, $2, $3, $4) returning id"),
        {noteId, user.id(), content, parentId ? QVariant(*parentId) : QVariant()});
}

int countOf(const QString &query, const QString &value)
{
    return LocalBackend::instance().sqlValue(query, {value}).toInt();
}

QString answerDeleteConfirmation(QWidget &parent, bool confirm)
{
    QDialog *dialog = nullptr;
    // The search starts at the top-level window, so `parent` may be any widget inside it, and a
    // dialog that exists but is not visible yet is waited for.
    const bool shown = hl::test::waitUntil(
        [&] {
            dialog = parent.window()->findChild<QDialog *>(QStringLiteral("confirmDeleteDialog"));
            return dialog && dialog->isVisible();
        },
        10000);
    // Returned as text, so the caller's comparison prints it.
    if (!shown)
        return QStringLiteral("(no confirmation shown)");
    // Read before the click, which may close the dialog.
    const QString body = dialog->findChild<QLabel *>(QStringLiteral("confirmDeleteBody"))->text();
    const QString button = confirm ? QStringLiteral("deleteButton") : QStringLiteral("cancelButton");
    QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    return body;
}

} // namespace hl::test
