#include "base/secrets/fallback_secret_store.h"

#include "base/error/app_exception.h"

namespace hl {

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> preferred,
                                         std::unique_ptr<SecretStore> fallback,
                                         std::function<void()> onFallback)
    : m_preferred(std::move(preferred)), m_fallback(std::move(fallback)), m_onFallback(std::move(onFallback))
{
}

QCoro::Task<std::optional<QString>> FallbackSecretStore::read(QString name)
{
    if (m_choice != Choice::Fallback) {
        bool failed = false;
        std::optional<QString> value;
        try {
            value = co_await m_preferred->read(name);
        } catch (const AppException &) {
            failed = true;
            preferredFailed();
        }
        if (!failed) {
            // "Not found" is also what a locked keyring says, so only a found value proves it works.
            if (value)
                m_choice = Choice::Preferred;
            co_return value;
        }
    }
    co_return co_await m_fallback->read(name);
}

QCoro::Task<> FallbackSecretStore::write(QString name, QString value)
{
    if (m_choice != Choice::Fallback) {
        bool failed = false;
        try {
            co_await m_preferred->write(name, value);
        } catch (const AppException &) {
            failed = true;
            preferredFailed();
        }
        if (!failed) {
            m_choice = Choice::Preferred;
            co_return;
        }
    }
    co_await m_fallback->write(name, value);
}

QCoro::Task<> FallbackSecretStore::remove(QString name)
{
    if (m_choice != Choice::Fallback) {
        bool failed = false;
        try {
            co_await m_preferred->remove(name);
        } catch (const AppException &) {
            failed = true;
            preferredFailed();
        }
        if (!failed)
            co_return;
    }
    co_await m_fallback->remove(name);
}

void FallbackSecretStore::preferredFailed()
{
    if (m_choice == Choice::Preferred)
        throw;
    if (m_choice == Choice::Undecided) {
        m_choice = Choice::Fallback;
        if (m_onFallback)
            m_onFallback();
    }
}

} // namespace hl
