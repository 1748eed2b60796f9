#include "backend/auth/auth_client.h"
#include "base/secrets/file_secret_store.h"
#include "program_run.h"
#include "support/app_session/app_session.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

using hl::test::LocalBackend;

namespace {

const QString twoStartsEmail = QStringLiteral("minji@example.com");
const QString twoStartsPassword = QStringLiteral("password123");
const QString resetRedirect = QStringLiteral("app://com.orvendel/reset-password");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's own client over the secret file of `home`, as a run of the program would use it.
struct HomeClient
{
    explicit HomeClient(const ProgramHome &home)
        : store(home.secretFile())
        , auth(&network, LocalBackend::instance().url(), LocalBackend::instance().anonKey(), &store)
    {
    }

    QNetworkAccessManager network;
    hl::FileSecretStore store;
    hl::backend::AuthClient auth;
};

} // namespace

// The program started twice by the same user, as real processes: the link of a reset mail opened
// while the app runs, the launcher clicked again, a conversation window beside the main one.
class TwoStartsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        m_userId = LocalBackend::instance().createUser(twoStartsEmail, twoStartsPassword);
    }

    void resetLinkReachesTheRunningApp()
    {
        ProgramHome home;
        ProgramRun running(home, {});
        QVERIFY2(running.waitForLine(QStringLiteral("Auth State Event: initialSession")),
                 qPrintable(running.lines().join('\n')));
        // The sign-in page's reset dialog: the verifier goes to the secret file, the mail goes out.
        {
            HomeClient client(home);
            hl::test::waitFor(client.auth.resetPasswordForEmail(twoStartsEmail, resetRedirect));
        }
        const QString link = hl::test::mailedResetLink(twoStartsEmail);
        QVERIFY2(link.startsWith(resetRedirect + QStringLiteral("?code=")), qPrintable(link));

        ProgramRun fromTheMail(home, {QStringLiteral("--url=") + link});

        QVERIFY(fromTheMail.waitForExit());
        QCOMPARE(fromTheMail.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fromTheMail.exitCode(), 0);
        // It ended before its own start-up road: no client, no session, no window of its own.
        QVERIFY2(fromTheMail.lines().filter(QStringLiteral("Auth State Event")).isEmpty(),
                 qPrintable(fromTheMail.lines().join('\n')));
        // The running app took the link, opened the reset page and exchanged the code there.
        QVERIFY2(running.waitForLine(QStringLiteral("Set URL state (Windows): ") + link),
                 qPrintable(running.lines().join('\n')));
        QVERIFY(
            running.waitForLine(QStringLiteral("Redirecting to reset password screen due to URL: ") + link));
        QVERIFY2(running.waitForLine(QStringLiteral("Auth State Event: passwordRecovery")),
                 qPrintable(running.lines().join('\n')));
        QVERIFY(running.isRunning());
    }

    void launcherClickedTwiceKeepsOneApp()
    {
        ProgramHome home;
        ProgramRun first(home, {});
        QVERIFY(first.waitForLine(QStringLiteral("Auth State Event: initialSession")));

        ProgramRun second(home, {});

        QVERIFY(second.waitForExit());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.lines().filter(QStringLiteral("Auth State Event")).isEmpty());
        QVERIFY(first.isRunning());
    }

    // A conversation window is a process of its own beside the main window; it uses the stored session
    // but never writes it, even when it has to refresh it.
    void conversationWindowRunsBesideButNeverWritesTheSession()
    {
        ProgramHome home;
        {
            HomeClient client(home);
            hl::test::waitFor(client.auth.signInWithPassword(twoStartsEmail, twoStartsPassword));
        }
        // Stored with an access token that has expired: the next run refreshes at once.
        QJsonObject secrets = QJsonDocument::fromJson(contentOf(home.secretFile())).object();
        QJsonObject session =
            QJsonDocument::fromJson(secrets.value(hl::backend::AuthClient::sessionKey).toString().toUtf8())
                .object();
        QVERIFY(!session.isEmpty());
        session.insert(QStringLiteral("access_token"),
                       LocalBackend::instance().mintToken(m_userId, twoStartsEmail, -60));
        secrets.insert(hl::backend::AuthClient::sessionKey,
                       QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
        {
            QFile file(home.secretFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(secrets).toJson(QJsonDocument::Compact));
        }
        const QByteArray stored = contentOf(home.secretFile());
        const int spentBefore = spentRefreshTokens();

        ProgramRun conversation(home,
                                {QStringLiteral("multi_window"), QStringLiteral("7"), QStringLiteral("{}")});
        QVERIFY2(conversation.waitForLine(QStringLiteral("Auth State Event: initialSession")),
                 qPrintable(conversation.lines().join('\n')));
        // It refreshed before announcing the session (one more refresh token is spent), and kept the
        // new one to itself.
        QCOMPARE(spentRefreshTokens(), spentBefore + 1);
        QCOMPARE(contentOf(home.secretFile()), stored);

        // Not the running instance either: the main window still starts, and it owns the session.
        ProgramRun main(home, {});
        QVERIFY2(main.waitForLine(QStringLiteral("Auth State Event: initialSession")),
                 qPrintable(main.lines().join('\n')));
        QVERIFY(conversation.isRunning());
    }

private:
    int spentRefreshTokens() const
    {
        return LocalBackend::instance()
            .sqlValue(QStringLiteral("select count(*) from auth.refresh_tokens where user_id = $1::uuid and revoked"),
                      {m_userId})
            .toInt();
    }

    QString m_userId;
};

HL_REGISTER_TEST(TwoStartsTest);
#include "tst_two_starts.moc"
