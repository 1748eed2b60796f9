// The local backend as a process: first start on an empty folder, the files it leaves, the .env it
// writes, a clean stop on SIGTERM, a restart after being killed outright, and its database started
// again when PostgreSQL is killed under it.
#include "support/backend/http_exchange.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <libpq-fe.h>

#include <csignal>
#include <sys/prctl.h>

namespace {

// One gateway process of this test's own (not the shared fixture), on a folder the test chooses.
class GatewayProcess
{
public:
    GatewayProcess(const QString &dataDir, const QStringList &extraArguments = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral(HL_LOCALBACKEND_PATH),
                        QStringList{QStringLiteral("--data-dir"), dataDir, QStringLiteral("--port"),
                                    QStringLiteral("0")} +
                            extraArguments);
    }
    ~GatewayProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    // The URL from the ready line, or empty when the process ended first.
    QString waitUntilReady()
    {
        static const QRegularExpression ready(QStringLiteral("ready at (http://\\S+)"));
        return waitForLine(ready, 180000).captured(1);
    }

    // The first line from now on that matches, or no match when the process ended or the time ran out.
    QRegularExpressionMatch waitForLine(const QRegularExpression &pattern, int timeoutMs)
    {
        while (m_process.canReadLine() || m_process.waitForReadyRead(timeoutMs)) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine());
                m_output += line;
                if (const auto match = pattern.match(line); match.hasMatch())
                    return match;
            }
        }
        return {};
    }

    QProcess &process() { return m_process; }
    const QString &output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

qint64 serverPid(const QString &dataDir)
{
    QFile pidFile(dataDir + QStringLiteral("/pg/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readLine().trimmed().toLongLong();
}

bool clusterRunsOn(const QString &dataDir)
{
    const qint64 pid = serverPid(dataDir);
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// A setting of the cluster a gateway runs, read as an administrator would, over its socket.
QString serverSetting(const QString &dataDir, const QString &name)
{
    const QByteArray info = "host='" + dataDir.toUtf8() + "/run' dbname=postgres user=postgres";
    PGconn *connection = PQconnectdb(info.constData());
    const QByteArray nameText = name.toUtf8();
    const char *values[] = {nameText.constData()};
    PGresult *result =
        PQexecParams(connection, "select current_setting($1)", 1, nullptr, values, nullptr, nullptr, 0);
    const QString value =
        PQresultStatus(result) == PGRES_TUPLES_OK
            ? QString::fromUtf8(PQgetvalue(result, 0, 0))
            : QStringLiteral("(unreadable: %1)").arg(QString::fromUtf8(PQerrorMessage(connection)));
    PQclear(result);
    PQfinish(connection);
    return value;
}

QString anonKeyIn(const QString &output)
{
    static const QRegularExpression key(QStringLiteral("anon key: (\\S+)"));
    return key.match(output).captured(1);
}

} // namespace

class LocalProcessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartPreparesTheFolderAndStopsCleanly();
    void killedGatewayDoesNotBlockTheNextStart();
    void killedDatabaseIsStartedAgainAFewTimesAMinute();
};

void LocalProcessTest::firstStartPreparesTheFolderAndStopsCleanly()
{
    QTemporaryDir root;
    QFile::setPermissions(root.path(), QFileDevice::Permissions(0x7755));
    const QString dataDir = root.filePath(QStringLiteral("data"));
    const QString envFile = root.filePath(QStringLiteral(".env"));
    {
        QFile env(envFile);
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write("GOOGLE_CLIENT_ID=kept\nSUPABASE_URL=http://stale\n");
    }

    GatewayProcess gateway(dataDir, {QStringLiteral("--write-env"), envFile});
    const QString url = gateway.waitUntilReady();
    QVERIFY2(!url.isEmpty(), qPrintable(gateway.output()));

    // The anon key is printed; the secrets file holds all keys and is for the owner only.
    QVERIFY(gateway.output().contains(QStringLiteral("anon key: ey")));
    const QFileInfo secrets(dataDir + QStringLiteral("/secrets.json"));
    QVERIFY(secrets.exists());
    QCOMPARE(secrets.permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFileDevice::Permissions());
    QFile secretsFile(secrets.filePath());
    QVERIFY(secretsFile.open(QIODevice::ReadOnly));
    const QByteArray secretsText = secretsFile.readAll();
    QVERIFY(!gateway.output().contains(QString::fromUtf8(QJsonDocument::fromJson(secretsText)
                                                             .object()
                                                             .value(QStringLiteral("service_role_key"))
                                                             .toString()
                                                             .toUtf8())));

    // .env: our two keys set, the other lines kept; written once the gateway answers.
    QFile env(envFile);
    QVERIFY(env.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(env.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.contains(QStringLiteral("GOOGLE_CLIENT_ID=kept")));
    QVERIFY(lines.contains(QStringLiteral("SUPABASE_URL=") + url));
    QCOMPARE(lines.filter(QStringLiteral("SUPABASE_URL=")).size(), 1);
    QCOMPARE(lines.filter(QStringLiteral("SUPABASE_ANON_KEY=ey")).size(), 1);
    // The app finds the web-search chat service of this backend there too.
    QVERIFY(lines.contains(QStringLiteral("HL_WEB_CHAT_BASE_URL=") + url + QStringLiteral("/web-chat/v1")));
    QNetworkAccessManager network;
    const auto reply = hl::test::exchange(network, "GET", QUrl(url + QStringLiteral("/rest/v1/nothing")));
    QCOMPARE(reply.status, 401); // answering, and checking keys

    // Written data survives a power cut, and no commit is acknowledged before it is written.
    QCOMPARE(serverSetting(dataDir, QStringLiteral("fsync")), QStringLiteral("on"));
    QCOMPARE(serverSetting(dataDir, QStringLiteral("synchronous_commit")), QStringLiteral("on"));

    QVERIFY(clusterRunsOn(dataDir));
    gateway.process().terminate();
    QVERIFY(gateway.process().waitForFinished(60000));
    QCOMPARE(gateway.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(gateway.process().exitCode(), 0);
    QVERIFY(!clusterRunsOn(dataDir));
}

void LocalProcessTest::killedGatewayDoesNotBlockTheNextStart()
{
    QTemporaryDir root;
    QFile::setPermissions(root.path(), QFileDevice::Permissions(0x7755));
    const QString dataDir = root.filePath(QStringLiteral("data"));
    {
        GatewayProcess first(dataDir);
        QVERIFY2(!first.waitUntilReady().isEmpty(), qPrintable(first.output()));
        first.process().kill(); // no chance to stop its cluster
        QVERIFY(first.process().waitForFinished(30000));
    }
    QVERIFY(QFile::exists(dataDir + QStringLiteral("/pg/postmaster.pid")));

    GatewayProcess second(dataDir);
    const QString url = second.waitUntilReady();
    QVERIFY2(!url.isEmpty(), qPrintable(second.output()));
    // The same folder: the schema files were not applied twice (that would have failed or warned).
    QVERIFY(!second.output().contains(QStringLiteral("changed after it was applied")));
    second.process().terminate();
    QVERIFY(second.process().waitForFinished(60000));
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(!clusterRunsOn(dataDir));
}

void LocalProcessTest::killedDatabaseIsStartedAgainAFewTimesAMinute()
{
    QTemporaryDir root;
    QFile::setPermissions(root.path(), QFileDevice::Permissions(0x7755));
    const QString dataDir = root.filePath(QStringLiteral("data"));
    GatewayProcess gateway(dataDir, {QStringLiteral("--throwaway-data")});
    const QString url = gateway.waitUntilReady();
    QVERIFY2(!url.isEmpty(), qPrintable(gateway.output()));
    QCOMPARE(serverSetting(dataDir, QStringLiteral("fsync")), QStringLiteral("off"));

    QNetworkAccessManager network;
    const QList<QPair<QByteArray, QByteArray>> headers{{"apikey", anonKeyIn(gateway.output()).toUtf8()}};
    const auto read = [&] {
        return hl::test::exchange(network, "GET", QUrl(url + QStringLiteral("/rest/v1/users?select=id")),
                                  headers);
    };
    QCOMPARE(read().status, 200);

    // Started again up to three times a minute: each time a read answers again within seconds. The
    // next kill waits for the backend to say so: a read can answer a moment before its watch sees the
    // server up, and a server that ends while it is still starting is simply started again.
    static const QRegularExpression runsAgain(QStringLiteral("PostgreSQL runs again"));
    for (int restart = 1; restart <= 3; ++restart) {
        const qint64 killed = serverPid(dataDir);
        QVERIFY(::kill(pid_t(killed), SIGKILL) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(serverPid(dataDir) != killed && read().status == 200, 20000);
        QVERIFY2(gateway.waitForLine(runsAgain, 20000).hasMatch(), qPrintable(gateway.output()));
    }

    // One time more is one too many: it is said on the console, and requests are told the database
    // cannot be reached, without a word on where it lives.
    QVERIFY(::kill(pid_t(serverPid(dataDir)), SIGKILL) == 0);
    static const QRegularExpression givenUp(QStringLiteral("not started again"));
    QVERIFY2(gateway.waitForLine(givenUp, 20000).hasMatch(), qPrintable(gateway.output()));
    // A backend process of the killed server may still answer on a pooled connection until it sees
    // its server gone, which takes a moment on a loaded machine.
    hl::test::HttpReply outage;
    QTRY_VERIFY_WITH_TIMEOUT((outage = read()).status == 503, 10000);
    const QString message = outage.json().object().value(QStringLiteral("message")).toString();
    QVERIFY2(message.contains(QStringLiteral("database")), outage.body.constData());
    QVERIFY2(!outage.body.contains('/'), outage.body.constData());
}

HL_REGISTER_TEST(LocalProcessTest);
#include "tst_local_process.moc"
