/*
 * Builds the state a note-saving test starts from and reads back what reached the database. Edits
 * go through the controller, while stored rows are read with SQL, so a check on them does not rest
 * on the session's own view of what it saved.
 */
#include "session_fixture.h"

#include "support/async_wait.h"
#include "support/backend/local_backend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace hl::test {

// Adds the closing newline only when it is missing: "a" and "a\n" give the same single insert, and
// an empty text gives "\n".
QJsonArray documentOfText(const QString &text)
{
    return QJsonArray{QJsonObject{{QStringLiteral("insert"), text.endsWith(u'\n') ? text : text + u'\n'}}};
}

SessionFixture::SessionFixture(const QString &userName) : m_user(userName)
{
    m_session = std::make_unique<NoteEditorSession>(m_user.providers(), m_user.id(),
                                                    NoteRecoveryStore(m_recoveryDir.path()));
    // The session is the connection's context object, so the counting ends with it.
    QObject::connect(m_user.client().network(), &QNetworkAccessManager::finished, m_session.get(),
                     [this] { ++m_finishedRequests; });
}

SessionFixture::~SessionFixture()
{
    // Ends the session while the user and controller it works with still exist.
    m_session.reset();
}

NoteModel SessionFixture::insertNote(const QString &text, bool shared)
{
    NoteModel note{.id = std::nullopt,
                   .title = text.section(u'\n', 0, 0),
                   .content = documentOfText(text),
                   .creatorId = m_user.id(),
                   .isShared = shared,
                   .canFork = shared,
                   .createdAt = QDateTime::currentDateTimeUtc()};
    note.id = hl::test::waitFor(m_user.repository().insertNote(note));
    return note;
}

void SessionFixture::type(int position, const QString &text)
{
    m_controller.replaceText(position, 0, text, position + int(text.size()));
}

void SessionFixture::typeAtFirstLineEnd(const QString &text)
{
    // Needs a newline in the text, as indexOf gives -1 without one.
    type(int(m_controller.plainText().indexOf(u'\n')), text);
}

QJsonArray SessionFixture::storedContent(const QString &noteId)
{
    const QString json = LocalBackend::instance().sqlValue(
        QStringLiteral("select content::text from public.notes where id = $1"), {noteId});
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

QString SessionFixture::storedTitle(const QString &noteId)
{
    return LocalBackend::instance().sqlValue(QStringLiteral("select title from public.notes where id = $1"),
                                             {noteId});
}

} // namespace hl::test
