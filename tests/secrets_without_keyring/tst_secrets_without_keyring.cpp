#include "base/secrets/keychain_secret_store.h"
#include "base/secrets/system_secret_store.h"
#include "features/settings/views/google_calendar_section.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/logged_warnings.h"
#include "support/private_session_bus.h"
#include "support/test_registry.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace

// The app's own secret store on a desktop session where no Secret Service answers, and after one
// appears. The config folder is the test's own, so no other test process ever sees the file.
class SecretsWithoutKeyringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        m_warnings = std::make_unique<hl::test::LoggedWarnings>();
    }

    // The session's store and the calendar's, both without a keyring.
    void twoStoresWithoutAKeyring()
    {
        const std::unique_ptr<hl::SecretStore> session = hl::createSystemSecretStore();
        const std::unique_ptr<hl::SecretStore> calendar = hl::createSystemSecretStore();
        hl::test::waitFor(session->write(QStringLiteral("supabase.session"), QStringLiteral("세션")));
        hl::test::waitFor(calendar->write(QStringLiteral("google.tokens"), QStringLiteral("토큰")));
        QCOMPARE(hl::test::waitFor(calendar->read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
    }

    // Each test's stores find no keyring; the console says so once a run, as the app's sessions do
    // with their several stores.
    void cleanupTestCase()
    {
        const QStringList said =
            m_warnings->lines().filter(QStringLiteral("Secure storage unavailable"), Qt::CaseSensitive);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(secretFile()), qPrintable(said.first()));
    }

    void init()
    {
        QFile::remove(secretFile());
        hl::test::LocalBackend::instance().reset();
    }

    // The secrets go to an owner-only file, and the settings, where Google is linked, say so and name
    // the file before anything is linked.
    void theSettingsSayTheTokensAreInAnOwnerOnlyFile()
    {
        const std::unique_ptr<hl::SecretStore> store = hl::createSystemSecretStore();
        hl::test::waitFor(store->write(QStringLiteral("supabase.session"), QStringLiteral("세션")));
        QCOMPARE(modeOf(secretFile()), 0600);
        QCOMPARE(hl::test::waitFor(store->plainFile()), std::optional<QString>(secretFile()));

        hl::test::SignedInUser user(QStringLiteral("keyringless@example.com"));
        hl::GoogleCalendarSection section(user.providers());
        section.show();
        QTRY_VERIFY_WITH_TIMEOUT(section.storageNote()->isVisible(), 20000);
        QVERIFY2(section.storageNote()->text().contains(secretFile()),
                 qPrintable(section.storageNote()->text()));
        QVERIFY(section.storageNote()->text().contains(QStringLiteral("키링")));
    }

    // A keyring that appears later takes the file's secrets over: the session is still there, no
    // new sign-in, and the file is gone.
    void aKeyringThatAppearsTakesTheSecretsOver()
    {
        {
            const std::unique_ptr<hl::SecretStore> before = hl::createSystemSecretStore();
            hl::test::waitFor(before->write(QStringLiteral("supabase.session"), QStringLiteral("세션")));
            QVERIFY(QFile::exists(secretFile()));
        }
        hl::test::PrivateSessionBus *bus = hl::test::PrivateSessionBus::current();
        QVERIFY(bus);
        QVERIFY(bus->startKeyring());

        const std::unique_ptr<hl::SecretStore> after = hl::createSystemSecretStore();
        QCOMPARE(hl::test::waitFor(after->read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
        QVERIFY(!QFile::exists(secretFile()));
        hl::KeychainSecretStore keyring(QStringLiteral("hearthloom"));
        QCOMPARE(hl::test::waitFor(keyring.read(QStringLiteral("supabase.session"))),
                 std::optional<QString>(QStringLiteral("세션")));
        QCOMPARE(hl::test::waitFor(after->plainFile()), std::nullopt);
    }

private:
    QString secretFile() const { return m_config.filePath(QStringLiteral("hearthloom/secrets.json")); }

    QTemporaryDir m_config;
    std::unique_ptr<hl::test::LoggedWarnings> m_warnings;
};

HL_REGISTER_TEST(SecretsWithoutKeyringTest);
HL_USES_SESSION_BUS_WITHOUT_KEYRING(SecretsWithoutKeyringTest);
#include "tst_secrets_without_keyring.moc"
