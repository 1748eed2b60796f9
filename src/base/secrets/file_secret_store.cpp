/*
 * Keeps named secrets as the string members of one JSON object on disk. Nothing is cached: each
 * operation loads the whole file, and a change puts the whole object back through save. The
 * operations never suspend, so their work is done by the time the call returns.
 */
#include "base/secrets/file_secret_store.h"

#include "base/error/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace hl {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

FileSecretStore::FileSecretStore(QString path) : m_path(std::move(path))
{
}

QCoro::Task<std::optional<QString>> FileSecretStore::read(QString name)
{
    const QJsonObject secrets = load();
    const auto found = secrets.constFind(name);
    // A member that is not a string counts as not found; changes to other names still carry it
    // over, since the whole object is saved.
    if (found == secrets.constEnd() || !found->isString())
        co_return std::nullopt;
    co_return found->toString();
}

QCoro::Task<> FileSecretStore::write(QString name, QString value)
{
    QJsonObject secrets;
    try {
        secrets = load();
    } catch (const AppException &) {
        // A damaged file holds nothing we could give back; writing repairs it.
    }
    secrets.insert(name, value);
    save(secrets);
    co_return;
}

QCoro::Task<> FileSecretStore::remove(QString name)
{
    // A load failure is passed on here, unlike in write, so a removal never replaces a file it
    // could not read.
    QJsonObject secrets = load();
    // An unknown name leaves the file untouched, and a missing file is not created.
    if (!secrets.contains(name))
        co_return;
    secrets.remove(name);
    save(secrets);
}

QHash<QString, QString> FileSecretStore::readAll() const
{
    QHash<QString, QString> secrets;
    const QJsonObject stored = load();
    for (auto secret = stored.begin(); secret != stored.end(); ++secret) {
        if (secret->isString())
            secrets.insert(secret.key(), secret->toString());
    }
    return secrets;
}

void FileSecretStore::removeFile() const
{
    QFile file(m_path);
    if (file.exists() && !file.remove())
        throw AppException(
            QStringLiteral("Cannot delete the secret file %1: %2").arg(m_path, file.errorString()));
}

// A missing file gives an empty object, but a file of zero bytes fails to parse and counts as
// damaged, as does valid JSON whose top level is an array.
QJsonObject FileSecretStore::load() const
{
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(
            QStringLiteral("Cannot read the secret file %1: %2").arg(m_path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AppException(QStringLiteral("The secret file %1 is damaged").arg(m_path));
    return document.object();
}

void FileSecretStore::save(const QJsonObject &secrets) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("Cannot create the folder %1").arg(folder));

    QSaveFile file(m_path);
    // Owner-only before the first byte lands, so the secrets are never readable by others, not even
    // for a moment in the temporary file.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly))
        throw AppException(
            QStringLiteral("Cannot write the secret file %1: %2").arg(m_path, file.errorString()));
    // The result needs no check here: QSaveFile remembers a write error, and commit() then returns
    // false and leaves the old file in place.
    file.write(QJsonDocument(secrets).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw AppException(
            QStringLiteral("Cannot write the secret file %1: %2").arg(m_path, file.errorString()));
}

} // namespace hl
