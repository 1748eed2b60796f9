#pragma once

#include "base/secrets/secret_store.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

namespace hl {

class FileSecretStore;

// Uses the preferred store until it fails before ever having worked, then the fallback file for the
// rest of the process. A keyring that is missing or locked fails that way; one that has answered once
// and fails later reports its error instead of silently moving secrets elsewhere.
// Secrets left in the file by an earlier run without a keyring are not lost once a keyring answers:
// the owner of the secrets moves them into it and deletes the file; a reader only reads them.
class FallbackSecretStore : public SecretStore
{
public:
    // What this process does with secrets the fallback file still holds when the preferred store
    // answers.
    enum class Leftovers { MoveToPreferred, ReadOnly };

    FallbackSecretStore(std::unique_ptr<SecretStore> preferred, std::unique_ptr<FileSecretStore> fallback,
                        std::function<void()> onFallback, Leftovers leftovers = Leftovers::MoveToPreferred);
    ~FallbackSecretStore() override;

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;
    // The fallback file once the preferred store failed; asks it first when nothing has yet.
    QCoro::Task<std::optional<QString>> plainFile() override;

    bool usesFallback() const { return m_choice == Choice::Fallback; }

private:
    enum class Choice { Undecided, Preferred, Fallback };

    // Rethrows when the preferred store has proven itself; otherwise switches to the fallback.
    void preferredFailed();
    // Once the preferred store answered: takes up what the file still holds (once per process).
    QCoro::Task<> takeLeftovers();

    std::unique_ptr<SecretStore> m_preferred;
    std::unique_ptr<FileSecretStore> m_fallback;
    std::function<void()> m_onFallback;
    Leftovers m_leftoverMode;
    Choice m_choice = Choice::Undecided;
    bool m_leftoversTaken = false;
    // What the file held when the preferred store first answered, for the names the preferred store
    // does not have; names written or removed since in this process are no longer leftovers.
    QHash<QString, QString> m_leftovers;
};

} // namespace hl
