/*
 * Takes one name through its life in the keyring: absent, written, overwritten, removed and
 * removed again, each call finished by waitFor before the next begins.
 */
#include "base/secrets/keychain_secret_store.h"
#include "support/async_wait.h"
#include "support/private_session_bus.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUuid>

// Against the unlocked keyring on the run's private session bus.
class KeychainSecretStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storesReadsAndRemovesHangul()
    {
        hl::KeychainSecretStore store(QStringLiteral("hearthloom-tests"));
        // A random name keeps entries left by an earlier run from breaking the first check, which
        // expects nothing stored.
        const QString name = QStringLiteral("test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);

        QCOMPARE(hl::test::waitFor(store.read(name)), std::nullopt);
        hl::test::waitFor(store.write(name, QStringLiteral("첫 번째 값")));
        hl::test::waitFor(store.write(name, QStringLiteral("두 번째 값")));
        QCOMPARE(hl::test::waitFor(store.read(name)), std::optional<QString>(QStringLiteral("두 번째 값")));

        hl::test::waitFor(store.remove(name));
        QCOMPARE(hl::test::waitFor(store.read(name)), std::nullopt);
        // The name is already gone, so this second removal must finish without an exception.
        hl::test::waitFor(store.remove(name));
    }
};

HL_REGISTER_TEST(KeychainSecretStoreTest);
HL_USES_SESSION_BUS(KeychainSecretStoreTest);
#include "tst_keychain_secret_store.moc"
