/*
 * Runs one QtKeychain job per operation and waits for it without blocking the event loop. Each
 * method sets up its job, awaits run, then turns the job's error code into a result or, through
 * fail, into an AppException.
 */
#include "base/secrets/keychain_secret_store.h"

#include "base/error/app_exception.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

namespace hl {

namespace {

// Jobs live in the coroutine frame, so the keychain must not delete them itself.
QCoro::Task<> run(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    // Created before start(), so the finished signal is already being listened for when the job
    // begins.
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await std::move(finished);
}

[[noreturn]] void fail(const QString &action, const QKeychain::Job &job)
{
    throw AppException(
        QStringLiteral("The keyring could not %1 \"%2\": %3").arg(action, job.key(), job.errorString()));
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString name)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(name);
    co_await run(job);
    // A missing entry is an answer, not a failure; FallbackSecretStore switches to its file only
    // on an exception.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        fail(QStringLiteral("read"), job);
    co_return job.textData();
}

QCoro::Task<> KeychainSecretStore::write(QString name, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(name);
    job.setTextData(value);
    co_await run(job);
    if (job.error() != QKeychain::NoError)
        fail(QStringLiteral("store"), job);
}

QCoro::Task<> KeychainSecretStore::remove(QString name)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(name);
    co_await run(job);
    // An entry that is already gone is the wanted outcome, so it does not count as a failure.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        fail(QStringLiteral("remove"), job);
}

} // namespace hl
