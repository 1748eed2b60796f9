#pragma once

#include "base/secrets/secret_store.h"

namespace hl {

// Secrets in the desktop keyring (Secret Service on Linux), one entry per name under one service.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;

private:
    QString m_service;
};

} // namespace hl
