#include "base/error/app_exception.h"
#include "base/secrets/fallback_secret_store.h"
#include "base/secrets/file_secret_store.h"
#include "base/secrets/memory_secret_store.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The preferred store here is a real file store that is made to fail by putting a plain file where its
// folder should be; that fails the same way for root, unlike file permissions.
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
        blockFolder(QStringLiteral("keyring"));
        auto fallbackOwned = std::make_unique<hl::MemorySecretStore>();
        hl::MemorySecretStore *fallback = fallbackOwned.get();
        hl::FallbackSecretStore store(preferredAt(QStringLiteral("keyring")), std::move(fallbackOwned),
                                      notice());

        hl::test::waitFor(store.write(QStringLiteral("supabase.session"), QStringLiteral("세션")));
        hl::test::waitFor(store.write(QStringLiteral("other"), QStringLiteral("value")));

        QVERIFY(store.usesFallback());
        QCOMPARE(m_notices, 1);
        QVERIFY(fallback->contains(QStringLiteral("supabase.session")));
        QCOMPARE(hl::test::waitFor(store.read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
        hl::test::waitFor(store.remove(QStringLiteral("supabase.session")));
        QVERIFY(!fallback->contains(QStringLiteral("supabase.session")));
    }

    void workingPreferredStoreKeepsEverything()
    {
        auto fallbackOwned = std::make_unique<hl::MemorySecretStore>();
        hl::MemorySecretStore *fallback = fallbackOwned.get();
        hl::FallbackSecretStore store(preferredAt(QStringLiteral("keyring")), std::move(fallbackOwned),
                                      notice());

        hl::test::waitFor(store.write(QStringLiteral("token"), QStringLiteral("value")));

        QVERIFY(!store.usesFallback());
        QCOMPARE(m_notices, 0);
        QVERIFY(!fallback->contains(QStringLiteral("token")));
        hl::FileSecretStore direct(m_dir->filePath(QStringLiteral("keyring/secrets.json")));
        QCOMPARE(hl::test::waitFor(direct.read(QStringLiteral("token"))),
                 std::optional<QString>(QStringLiteral("value")));
    }

    void provenPreferredStoreReportsLaterFailures()
    {
        hl::FallbackSecretStore store(preferredAt(QStringLiteral("keyring")),
                                      std::make_unique<hl::MemorySecretStore>(), notice());
        hl::test::waitFor(store.write(QStringLiteral("token"), QStringLiteral("value")));

        QVERIFY(QDir(m_dir->filePath(QStringLiteral("keyring"))).removeRecursively());
        blockFolder(QStringLiteral("keyring"));

        QVERIFY_THROWS_EXCEPTION(
            hl::AppException, hl::test::waitFor(store.write(QStringLiteral("token"), QStringLiteral("new"))));
        QVERIFY(!store.usesFallback());
        QCOMPARE(m_notices, 0);
    }

private:
    std::unique_ptr<hl::SecretStore> preferredAt(const QString &folder)
    {
        return std::make_unique<hl::FileSecretStore>(
            m_dir->filePath(folder + QStringLiteral("/secrets.json")));
    }

    void blockFolder(const QString &folder)
    {
        QFile blocker(m_dir->filePath(folder));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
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
