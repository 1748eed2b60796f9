/*
 * Holds secrets in a hash and finishes each operation without suspending; writing a known name
 * replaces its value, and removing an unknown one does nothing.
 */
#include "base/secrets/memory_secret_store.h"

namespace hl {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString name)
{
    const auto found = m_values.constFind(name);
    if (found == m_values.cend())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> MemorySecretStore::write(QString name, QString value)
{
    m_values.insert(name, value);
    co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString name)
{
    m_values.remove(name);
    co_return;
}

} // namespace hl
