/*
 * Routes each operation to the preferred store or the file, depending on how the preferred store
 * has answered so far. read, write and remove follow one path: a failure goes to preferredFailed,
 * which rethrows or switches to the file, and a success lets takeLeftovers pick up what the file
 * still holds.
 */
#include "base/secrets/fallback_secret_store.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/secrets/file_secret_store.h"

namespace hl {

namespace {

// Read to learn whether the preferred store answers at all; nothing is ever stored under it.
const QString probeName = QStringLiteral("hearthloom.keyring-check");

} // namespace

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> preferred,
                                         std::unique_ptr<FileSecretStore> fallback,
                                         std::function<void()> onFallback, Leftovers leftovers)
    : m_preferred(std::move(preferred))
    , m_fallback(std::move(fallback))
    , m_onFallback(std::move(onFallback))
    , m_leftoverMode(leftovers)
{
}

// Defaulted here because the header only declares FileSecretStore, and unique_ptr needs the
// complete type to delete it.
FallbackSecretStore::~FallbackSecretStore() = default;

QCoro::Task<std::optional<QString>> FallbackSecretStore::read(QString name)
{
    if (m_choice != Choice::Fallback) {
        // co_await is not allowed inside a catch handler, so this flag carries the failure out and
        // the file is asked after the block.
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
            co_await takeLeftovers();
            // A leftover counts only where the preferred store has nothing, as in ReadOnly mode or
            // when a move is unfinished or has failed.
            if (!value && m_leftovers.contains(name))
                value = m_leftovers.value(name);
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
            m_leftovers.remove(name);
            // The new value is already stored, so a move finds the name taken and does not put the
            // file's older value over it.
            co_await takeLeftovers();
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
        if (!failed) {
            m_leftovers.remove(name);
            co_await takeLeftovers();
            co_return;
        }
    }
    co_await m_fallback->remove(name);
}

QCoro::Task<std::optional<QString>> FallbackSecretStore::plainFile()
{
    // The probe is read for its effect on m_choice: a failure switches to Fallback, while an empty
    // answer leaves it Undecided, so the next call asks again.
    if (m_choice == Choice::Undecided)
        co_await read(probeName);
    if (m_choice == Choice::Fallback)
        co_return m_fallback->path();
    co_return std::nullopt;
}

// Must be called from inside a catch handler, since the bare throw rethrows the exception being
// handled. If another operation has already switched to Fallback, neither branch runs: the
// callback is not repeated and the caller goes on to the file.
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

QCoro::Task<> FallbackSecretStore::takeLeftovers()
{
    if (m_leftoversTaken)
        co_return;
    // Set before the first co_await, so an operation that comes in during the move does not start
    // a second one.
    m_leftoversTaken = true;
    QHash<QString, QString> leftovers;
    try {
        leftovers = m_fallback->readAll();
    } catch (const AppException &) {
        // The keyring stays the store; the leftovers are tried again at the next start.
        printWarning(QStringLiteral("The secrets kept in %1 could not be read: ").arg(m_fallback->path()) +
                     errorText(std::current_exception()));
        co_return;
    }
    if (leftovers.isEmpty())
        co_return;
    // Filled before the move, so a read running meanwhile still finds a secret that has not
    // arrived yet.
    m_leftovers = leftovers;
    if (m_leftoverMode == Leftovers::ReadOnly)
        co_return;
    bool moved = true;
    try {
        for (auto secret = leftovers.cbegin(); secret != leftovers.cend(); ++secret) {
            // A secret the preferred store already has is newer than the file's.
            const std::optional<QString> kept = co_await m_preferred->read(secret.key());
            if (!kept)
                co_await m_preferred->write(secret.key(), secret.value());
        }
        // Deleting comes last: if the second of three writes fails, the file stays whole, and the
        // next run finds the first secret already in the preferred store and skips it.
        m_fallback->removeFile();
    } catch (const AppException &) {
        moved = false;
        // The file stays for the next run; until then its secrets are still read from here.
        printWarning(QStringLiteral("The secrets kept in %1 could not be moved into the keyring: ")
                         .arg(m_fallback->path()) +
                     errorText(std::current_exception()));
    }
    if (moved)
        printLine(QStringLiteral("The secrets kept in %1 are now in the keyring; the file is deleted.")
                      .arg(m_fallback->path()));
}

} // namespace hl
