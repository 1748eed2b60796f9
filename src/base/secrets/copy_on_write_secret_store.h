#pragma once

#include "base/secrets/secret_store.h"

#include <QHash>

#include <memory>

namespace hl {

// Reads the store beneath until a name is written or removed here; from then on that name lives in
// this object only. For a process that uses the stored secrets without owning them, so that the one
// process that owns them is the only one ever writing them.
class CopyOnWriteSecretStore : public SecretStore
{
public:
    explicit CopyOnWriteSecretStore(std::unique_ptr<SecretStore> shared);

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;
    QCoro::Task<std::optional<QString>> plainFile() override;

private:
    std::unique_ptr<SecretStore> m_shared;
    // None: removed here.
    QHash<QString, std::optional<QString>> m_own;
};

} // namespace hl
