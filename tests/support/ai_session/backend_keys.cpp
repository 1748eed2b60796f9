/*
 * Keeps the local backend's service keys in one JSON object on disk, where a set reads the whole
 * object, changes one entry and writes it all back, so the other keys survive.
 */
#include "support/ai_session/backend_keys.h"

#include "support/backend/local_backend.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace hl::test {

namespace {

QString keyFilePath()
{
    return QDir(LocalBackend::instance().dataDir()).filePath(QStringLiteral("function-keys.json"));
}

} // namespace

void setBackendKey(const QString &name, const QString &value)
{
    QFile existing(keyFilePath());
    QJsonObject keys;
    // A file that does not exist yet leaves the object empty, which makes the first key start it.
    if (existing.open(QIODevice::ReadOnly))
        keys = QJsonDocument::fromJson(existing.readAll()).object();
    if (value.isEmpty())
        keys.remove(name);
    else
        keys.insert(name, value);
    // QSaveFile replaces the old file only on commit(), so a reader never meets a half-written
    // one.
    QSaveFile file(keyFilePath());
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the backend's key file");
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(keys).toJson());
    if (!file.commit())
        qFatal("cannot write the backend's key file");
}

void clearBackendKeys()
{
    QFile::remove(keyFilePath());
}

} // namespace hl::test
