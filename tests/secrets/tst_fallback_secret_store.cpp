#include "base/error/app_exception.h"
#include "base/secrets/fallback_secret_store.h"
#include "base/secrets/file_secret_store.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The preferred store here is a real file store that is made to fail, reading and writing, as a missing
// keyring does, by putting a folder where its file should be; that fails the same way for root, unlike
// file permissions. The fallback is the owner-only file the app falls back to.
class FallbackSecretStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_notices = 0;
    }

    void brokenPreferredStoreSendsSecretsToTheFallbackAndSaysSoOnce()
    {
        breakStore(QStringLiteral("keyring"));
        hl::FallbackSecretStore store(preferredAt(QStringLiteral("keyring")), fallback(), notice());

        hl::test::waitFor(store.write(QStringLiteral("supabase.session"), QStringLiteral("세션")));
        hl::test::waitFor(store.write(QStringLiteral("other"), QStringLiteral("value")));

        QVERIFY(store.usesFallback());
        QCOMPARE(m_notices, 1);
        QCOMPARE(hl::test::waitFor(store.plainFile()), std::optional<QString>(fallbackPath()));
        QCOMPARE(hl::test::waitFor(fileAt(fallbackPath()).read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
        QCOMPARE(hl::test::waitFor(store.read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
        hl::test::waitFor(store.remove(QStringLiteral("supabase.session")));
        QCOMPARE(hl::test::waitFor(fileAt(fallbackPath()).read(QStringLiteral("supabase.session"))),
                 std::nullopt);
    }

    void workingPreferredStoreKeepsEverything()
    {
        hl::FallbackSecretStore store(preferredAt(QStringLiteral("keyring")), fallback(), notice());

        hl::test::waitFor(store.write(QStringLiteral("token"), QStringLiteral("value")));

        QVERIFY(!store.usesFallback());
        QCOMPARE(m_notices, 0);
        QCOMPARE(hl::test::waitFor(store.plainFile()), std::nullopt);
        QVERIFY(!QFile::exists(fallbackPath()));
        QCOMPARE(hl::test::waitFor(fileAt(preferredPath()).read(QStringLiteral("token"))),
                 std::optional<QString>(QStringLiteral("value")));
    }

    // Asked where the secrets go before anything was stored, the store finds out by asking the
    // preferred one.
    void whereTheSecretsGoIsKnownBeforeTheFirstWrite()
    {
        breakStore(QStringLiteral("keyring"));
        hl::FallbackSecretStore store(preferredAt(QStringLiteral("keyring")), fallback(), notice());
        QCOMPARE(hl::test::waitFor(store.plainFile()), std::optional<QString>(fallbackPath()));
        QCOMPARE(m_notices, 1);
    }

    void provenPreferredStoreReportsLaterFailures()
    {
        hl::FallbackSecretStore store(preferredAt(QStringLiteral("keyring")), fallback(), notice());
        hl::test::waitFor(store.write(QStringLiteral("token"), QStringLiteral("value")));

        QVERIFY(QDir(m_dir->filePath(QStringLiteral("keyring"))).removeRecursively());
        breakStore(QStringLiteral("keyring"));

        QVERIFY_THROWS_EXCEPTION(
            hl::AppException, hl::test::waitFor(store.write(QStringLiteral("token"), QStringLiteral("new"))));
        QVERIFY(!store.usesFallback());
        QCOMPARE(m_notices, 0);
    }

    // A run without a keyring kept the session in the file; the next run has a keyring. The session
    // is still there (no new sign-in), now in the keyring, and the file is gone; a secret the keyring
    // already held is not overwritten by the file's older one.
    void secretsLeftInTheFileMoveIntoAKeyringThatAppeared()
    {
        breakStore(QStringLiteral("keyring"));
        {
            hl::FallbackSecretStore withoutKeyring(preferredAt(QStringLiteral("keyring")), fallback(),
                                                   notice());
            hl::test::waitFor(
                withoutKeyring.write(QStringLiteral("supabase.session"), QStringLiteral("세션")));
            hl::test::waitFor(withoutKeyring.write(QStringLiteral("access_token"), QStringLiteral("old")));
            QVERIFY(withoutKeyring.usesFallback());
        }
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("keyring"))).removeRecursively());
        hl::test::waitFor(
            fileAt(preferredPath()).write(QStringLiteral("access_token"), QStringLiteral("newer")));

        hl::FallbackSecretStore later(preferredAt(QStringLiteral("keyring")), fallback(), notice());
        QCOMPARE(hl::test::waitFor(later.read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
        QVERIFY(!QFile::exists(fallbackPath()));
        QCOMPARE(hl::test::waitFor(fileAt(preferredPath()).read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
        QCOMPARE(hl::test::waitFor(later.read(QStringLiteral("access_token"))),
                 std::optional<QString>(QStringLiteral("newer")));
        QCOMPARE(hl::test::waitFor(later.plainFile()), std::nullopt);
        QCOMPARE(m_notices, 1);
    }

    // A process that only reads the secrets finds those left in the file, and leaves the file alone
    // for the process that owns them.
    void aReaderReadsLeftoversWithoutMovingThem()
    {
        hl::test::waitFor(
            fileAt(fallbackPath()).write(QStringLiteral("supabase.session"), QStringLiteral("세션")));
        hl::FallbackSecretStore reader(preferredAt(QStringLiteral("keyring")), fallback(), notice(),
                                       hl::FallbackSecretStore::Leftovers::ReadOnly);
        QCOMPARE(hl::test::waitFor(reader.read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
        QVERIFY(QFile::exists(fallbackPath()));
        QCOMPARE(hl::test::waitFor(fileAt(preferredPath()).read(QStringLiteral("supabase.session"))),
                 std::nullopt);
    }

private:
    QString preferredPath() const { return m_dir->filePath(QStringLiteral("keyring/secrets.json")); }
    QString fallbackPath() const { return m_dir->filePath(QStringLiteral("config/secrets.json")); }

    std::unique_ptr<hl::SecretStore> preferredAt(const QString &folder)
    {
        return std::make_unique<hl::FileSecretStore>(
            m_dir->filePath(folder + QStringLiteral("/secrets.json")));
    }

    std::unique_ptr<hl::FileSecretStore> fallback() const
    {
        return std::make_unique<hl::FileSecretStore>(fallbackPath());
    }

    static hl::FileSecretStore fileAt(const QString &path) { return hl::FileSecretStore(path); }

    void breakStore(const QString &folder)
    {
        QVERIFY(QDir().mkpath(m_dir->filePath(folder + QStringLiteral("/secrets.json"))));
    }

    std::function<void()> notice()
    {
        return [this] {
            ++m_notices;
        };
    }

    std::optional<QTemporaryDir> m_dir;
    int m_notices = 0;
};

HL_REGISTER_TEST(FallbackSecretStoreTest);
#include "tst_fallback_secret_store.moc"
