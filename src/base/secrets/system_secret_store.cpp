#include "base/secrets/system_secret_store.h"

#include "base/log/console.h"
#include "base/secrets/file_secret_store.h"
#include "base/secrets/keychain_secret_store.h"

#include <QStandardPaths>

#include <atomic>

namespace hl {

std::unique_ptr<SecretStore> createSystemSecretStore(FallbackSecretStore::Leftovers leftovers)
{
    // Named outright rather than by the application's names, so that naming the application for its
    // preferences does not move the secrets of earlier runs.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/hearthloom/secrets.json");
    return std::make_unique<FallbackSecretStore>(
        std::make_unique<KeychainSecretStore>(QStringLiteral("hearthloom")),
        std::make_unique<FileSecretStore>(path),
        [path] {
            // Every store of the process (the session's, the calendar's) finds the keyring missing on
            // its own; the user is told once.
            static std::atomic_bool told = false;
            if (told.exchange(true))
                return;
            printWarning(
                QStringLiteral("Secure storage unavailable; keeping secrets in %1 (owner-only file).")
                    .arg(path));
        },
        leftovers);
}

} // namespace hl
