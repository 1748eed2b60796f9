#pragma once

#include "base/secrets/secret_store.h"

#include <functional>
#include <memory>

namespace hl {

// Uses the preferred store until it fails before ever having worked, then the fallback for the rest
// of the process. A keyring that is missing or locked fails that way; one that has answered once and
// fails later reports its error instead of silently moving secrets elsewhere.
class FallbackSecretStore : public SecretStore
{
public:
    FallbackSecretStore(std::unique_ptr<SecretStore> preferred, std::unique_ptr<SecretStore> fallback,
                        std::function<void()> onFallback);

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;

    bool usesFallback() const { return m_choice == Choice::Fallback; }

private:
    enum class Choice { Undecided, Preferred, Fallback };

    // Rethrows when the preferred store has proven itself; otherwise switches to the fallback.
    void preferredFailed();

    std::unique_ptr<SecretStore> m_preferred;
    std::unique_ptr<SecretStore> m_fallback;
    std::function<void()> m_onFallback;
    Choice m_choice = Choice::Undecided;
};

} // namespace hl
