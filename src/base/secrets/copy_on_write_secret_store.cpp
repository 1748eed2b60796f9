/*
 * Lays a private map over the shared store: writes and removals go into the map alone, and a read
 * asks the shared store only for names the map lacks.
 */
#include "base/secrets/copy_on_write_secret_store.h"

namespace hl {

CopyOnWriteSecretStore::CopyOnWriteSecretStore(std::unique_ptr<SecretStore> shared)
    : m_shared(std::move(shared))
{
}

QCoro::Task<std::optional<QString>> CopyOnWriteSecretStore::read(QString name)
{
    const auto own = m_own.constFind(name);
    // A removed name is found here too, holding nullopt, and so reads as absent.
    if (own != m_own.cend())
        co_return *own;
    co_return co_await m_shared->read(name);
}

QCoro::Task<> CopyOnWriteSecretStore::write(QString name, QString value)
{
    m_own.insert(name, value);
    co_return;
}

QCoro::Task<> CopyOnWriteSecretStore::remove(QString name)
{
    m_own.insert(name, std::nullopt);
    co_return;
}

QCoro::Task<std::optional<QString>> CopyOnWriteSecretStore::plainFile()
{
    co_return co_await m_shared->plainFile();
}

} // namespace hl
