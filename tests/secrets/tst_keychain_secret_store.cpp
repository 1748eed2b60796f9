#include "base/secrets/keychain_secret_store.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUuid>

// Needs a session bus with an unlocked keyring, as scripts/test provides.
class KeychainSecretStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no session bus; the keyring test runs under scripts/test");
    }

    void storesReadsAndRemovesHangul()
    {
        hl::KeychainSecretStore store(QStringLiteral("hearthloom-tests"));
        const QString name = QStringLiteral("test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);

        QCOMPARE(hl::test::waitFor(store.read(name)), std::nullopt);
        hl::test::waitFor(store.write(name, QStringLiteral("첫 번째 값")));
        hl::test::waitFor(store.write(name, QStringLiteral("두 번째 값")));
        QCOMPARE(hl::test::waitFor(store.read(name)), std::optional<QString>(QStringLiteral("두 번째 값")));

        hl::test::waitFor(store.remove(name));
        QCOMPARE(hl::test::waitFor(store.read(name)), std::nullopt);
        hl::test::waitFor(store.remove(name));
    }
};

HL_REGISTER_TEST(KeychainSecretStoreTest);
#include "tst_keychain_secret_store.moc"
