#pragma once

#include "base/secrets/secret_store.h"

#include <QHash>
#include <QJsonObject>

namespace hl {

// Secrets in one JSON file that only the owner may read or write (mode 0600); the stand-in where no
// keyring answers. The file is replaced atomically on every change.
class FileSecretStore : public SecretStore
{
public:
    explicit FileSecretStore(QString path);

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;
    QCoro::Task<std::optional<QString>> plainFile() override { co_return m_path; }

    // Every secret of the file, by name; none when there is no file.
    QHash<QString, QString> readAll() const;
    // Deletes the file with every secret in it.
    void removeFile() const;

    QString path() const { return m_path; }

private:
    QJsonObject load() const;
    void save(const QJsonObject &secrets) const;

    QString m_path;
};

} // namespace hl
