#include "features/notes/services/note_recovery_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace hl {

namespace {

const QString recoveryUserKey = QStringLiteral("user_id");
const QString recoveryContentKey = QStringLiteral("content");

} // namespace

NoteRecoveryStore::NoteRecoveryStore(QString folder)
    : m_folder(folder.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/note-recovery"
                   : std::move(folder))
{
}

QString NoteRecoveryStore::fileOf(const QString &noteId) const
{
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    if (!plainId.match(noteId).hasMatch())
        return {};
    return m_folder + u'/' + noteId + u".json";
}

bool NoteRecoveryStore::write(const QString &userId, const QString &noteId, const QJsonArray &content) const
{
    const QString path = fileOf(noteId);
    if (path.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject copy{{recoveryUserKey, userId}, {recoveryContentKey, content}};
    file.write(QJsonDocument(copy).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return false;
    // The copy holds what the user typed: nobody else needs to read it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

std::optional<QJsonArray> NoteRecoveryStore::read(const QString &userId, const QString &noteId) const
{
    const QString path = fileOf(noteId);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject copy = QJsonDocument::fromJson(file.readAll()).object();
    if (copy.value(recoveryUserKey).toString() != userId || !copy.value(recoveryContentKey).isArray())
        return std::nullopt;
    return copy.value(recoveryContentKey).toArray();
}

void NoteRecoveryStore::remove(const QString &noteId) const
{
    const QString path = fileOf(noteId);
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace hl
