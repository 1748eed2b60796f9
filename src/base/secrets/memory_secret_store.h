#pragma once

#include "base/secrets/secret_store.h"

#include <QHash>

namespace hl {

// Keeps secrets for the life of the object only; for tests and for sessions that must not outlive
// the process.
class MemorySecretStore : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;

    bool contains(const QString &name) const { return m_values.contains(name); }

private:
    QHash<QString, QString> m_values;
};

} // namespace hl
