/*
 * Calls the backend's functions through its gateway and checks their answers, who may call them,
 * and what deleting an account removes. The keys they hand out are set by a separate process, the
 * admin command, which works on the data directory of the running backend. Before each test init()
 * resets the backend, creates two users, Alice and Bob, and signs both in. Calls through
 * m_connection are made as the user whose token is in m_token, so a test changes the caller by
 * assigning that member.
 */
#include "backend/backend_exception.h"
#include "backend/client/backend_connection.h"
#include "backend/functions/functions_client.h"
#include "backend/rest/table_query.h"
#include "backend/storage/storage_client.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

using hl::backend::BackendConnection;
using hl::backend::BackendException;
using hl::backend::FunctionsClient;
using hl::test::failureOf;
using hl::test::LocalBackend;

namespace {

// Set in the gateway's environment before it starts: it must win over the key file.
const QByteArray environmentUpstageKey = "up-from-environment";

// A command that did not finish in time leaves the defaults. An exit code of -1 matches none of
// the codes the tests expect, so such a run fails the comparison.
struct CommandResult
{
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// The admin command, with the secret on standard input.
CommandResult runKeys(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    // With both channels in one, a check that a secret is not printed covers error messages as
    // well.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The data directory ties the command to the backend under test. Without it the keys would not
    // be certain to land where the functions look.
    process.start(QStringLiteral(HL_LOCALBACKEND_PATH),
                  QStringList{"keys", "--data-dir", LocalBackend::instance().dataDir()} + arguments);
    process.write(input);
    // Closing the channel marks the end of the input. A command that reads to the end would
    // otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitCode(), process.readAll()};
}

} // namespace

class FunctionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The order matters: instance() starts the backend, and a process takes over the environment
    // as it is at its start. The commands run by runKeys() inherit the variable too.
    void initTestCase()
    {
        qputenv("HL_UPSTAGE_KEY", environmentUpstageKey);
        LocalBackend::instance();
    }

    void init()
    {
        LocalBackend &backend = LocalBackend::instance();
        backend.reset();
        // Tests that expect a key to be unset would fail if the file still held one from an
        // earlier test.
        QFile::remove(QDir(backend.dataDir()).filePath(QStringLiteral("function-keys.json")));
        m_alice = backend.createUser(QStringLiteral("alice@example.com"));
        m_bob = backend.createUser(QStringLiteral("bob@example.com"));
        // The connection gets only a pointer to m_network, which therefore has to outlive it.
        m_connection = std::make_shared<BackendConnection>(&m_network, backend.url(), backend.anonKey());
        // The lambda reads the member anew each time it is asked. A token handed over once would
        // leave the connection with the first caller, whatever the test assigned later.
        m_connection->setAccessTokenSource([this] { return m_token; });
        // The functions ask the auth service who calls, so their callers need real sessions.
        m_aliceToken = backend.signIn(QStringLiteral("alice@example.com"));
        m_bobToken = backend.signIn(QStringLiteral("bob@example.com"));
        // Alice is the caller unless a test says otherwise.
        m_token = m_aliceToken;
    }

    void keyFunctionsHandOutWhatWasSet_data()
    {
        // `keys` and `members` belong together by position: the secret set for keys[i] must come
        // back as members[i]. The proxy row has two of each, as that function answers with two
        // values.
        QTest::addColumn<QString>("function");
        QTest::addColumn<QStringList>("keys");    // set through the admin command, in order
        QTest::addColumn<QStringList>("members"); // the answer's members, one per key
        QTest::newRow("openai") << "get-openai-key" << QStringList{"openai"} << QStringList{"apiKey"};
        QTest::newRow("openrouter") << "get-openrouter-key" << QStringList{"openrouter"}
                                    << QStringList{"apiKey"};
        QTest::newRow("google") << "get-google-client-secret" << QStringList{"google-client-secret"}
                                << QStringList{"clientSecret"};
        QTest::newRow("proxy") << "get-iproyal-proxy"
                               << QStringList{"iproyal-proxy-auth", "iproyal-proxy-endpoint"}
                               << QStringList{"proxyAuth", "proxyEndpoint"};
    }

    void keyFunctionsHandOutWhatWasSet()
    {
        QFETCH(QString, function);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, members);

        // Called before any key is set, the function must fail with a message that says so, and
        // not hand out an empty key.
        const auto unset = failureOf(functions().invoke(function));
        QVERIFY(unset);
        QCOMPARE(unset->status(), 500);
        QVERIFY2(unset->message().contains(QLatin1String("not configured")), qPrintable(unset->message()));

        for (const QString &key : keys) {
            // Each secret contains the name of its key, so two values that changed places would be
            // noticed. The newline ends the input line and must not become part of the key, as the
            // comparison below is exact.
            const QByteArray secret = "s3cr3t-" + key.toUtf8();
            const CommandResult result = runKeys({"set", key}, secret + '\n');
            QCOMPARE(result.exitCode, 0);
            QVERIFY2(!result.output.contains(secret), result.output.constData());
        }
        const QJsonObject answer = hl::test::waitFor(functions().invoke(function)).toObject();
        // The sizes must match, so the answer may hold nothing beyond the expected members.
        QCOMPARE(answer.size(), members.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            QCOMPARE(answer.value(members[i]).toString(), u"s3cr3t-" + keys[i]);
    }

    void environmentWinsOverTheKeyFile()
    {
        // The secret is given as an argument here, not on standard input. The file then holds
        // `from-file`, while the function must still answer with the value from the environment.
        QCOMPARE(runKeys({"set", "upstage", "from-file"}).exitCode, 0);
        const QJsonObject answer = hl::test::waitFor(functions().invoke("get-upstage-key")).toObject();
        QCOMPARE(answer.value("apiKey").toString(), QString::fromUtf8(environmentUpstageKey));
        QVERIFY(runKeys({"list"}).output.contains("upstage: set by HL_UPSTAGE_KEY"));
    }

    void keyFileIsOwnerOnlyAndListShowsNoValues()
    {
        // The `-` in place of the value makes the command read it from standard input.
        QCOMPARE(runKeys({"set", "openai", "-"}, "sk-hidden\n").exitCode, 0);
        const QFile file(QDir(LocalBackend::instance().dataDir()).filePath("function-keys.json"));
        // The six permission bits for group and others. Masked with them, the file's permissions
        // must come out empty, while the owner keeps both reading and writing.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
        QVERIFY(file.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const CommandResult list = runKeys({"list"});
        QVERIFY(list.output.contains("openai: set"));
        QVERIFY(!list.output.contains("sk-hidden"));

        // Removing the key brings back the error for a missing key, here from a file that exists
        // but no longer has that entry.
        QCOMPARE(runKeys({"unset", "openai"}).exitCode, 0);
        QCOMPARE(failureOf(functions().invoke("get-openai-key"))->status(), 500);
    }

    void callersMustBeSignedIn_data()
    {
        // The rows hold only labels. Qt Test calls the _data() function before init(), when the
        // users and tokens of the test do not exist yet, so the test itself turns a label into a
        // token.
        QTest::addColumn<QString>("token"); // "anon", "expired", "forged", "signed out"
        QTest::newRow("anon key") << "anon";
        QTest::newRow("expired") << "expired";
        QTest::newRow("forged") << "forged";
        QTest::newRow("session ended by signing out") << "signed out";
    }

    void callersMustBeSignedIn()
    {
        QFETCH(QString, token);
        // With the key set, a caller wrongly let through would receive `sk-1`. Without it the
        // function could fail for the missing key and the test would say nothing about callers.
        QCOMPARE(runKeys({"set", "openai", "sk-1"}).exitCode, 0);
        LocalBackend &backend = LocalBackend::instance();
        // Signing out ends the session on the server, while the token itself stays correctly
        // signed and unexpired. Only a function that asks the auth service can tell the
        // difference.
        if (token == u"signed out")
            QCOMPARE(backend.request("POST", QStringLiteral("/auth/v1/logout"), {}, m_aliceToken).status,
                     204);
        // The expired token ran out 60 s ago. The forged one keeps its header and claims, but the
        // last three characters of the signature are replaced by `abc`. For the signed-out case
        // the token is the one whose session was just ended.
        m_token = token == u"anon"      ? QString()
                  : token == u"expired" ? backend.mintToken(m_alice, {}, -60)
                  : token == u"forged"  ? backend.mintToken(m_alice).chopped(3) + u"abc"
                                        : m_aliceToken;
        const auto error = failureOf(functions().invoke("get-openai-key"));
        QVERIFY(error);
        QCOMPARE(error->status(), 401);
        QVERIFY(!error->details().contains(QLatin1String("sk-1")));
        // Refused by the function itself: it is deployed with the gateway's token check off, as a
        // project that signs tokens with asymmetric keys needs.
        QVERIFY2(error->details().contains(QLatin1String("Sign in first")), qPrintable(error->details()));
    }

    // The gateway lets even a request without any token through to a function deployed with the
    // token check off; the function refuses it.
    void functionsDeployedWithoutTheTokenCheckAnswerThemselves()
    {
        QCOMPARE(runKeys({"set", "openai", "sk-2"}).exitCode, 0);
        // The empty Authorization value is passed explicitly to send the request without a bearer
        // token. It does not use m_connection, so m_token plays no part.
        const hl::test::HttpReply reply =
            LocalBackend::instance().request("POST", QStringLiteral("/functions/v1/get-openai-key"), {}, {},
                                             {{"Authorization", QByteArray()}});
        QCOMPARE(reply.status, 401);
        QCOMPARE(QJsonDocument::fromJson(reply.body).object(), (QJsonObject{{"error", "Sign in first"}}));
    }

    // HEAD is GET without the body, on the functions as on every other route, and answered at once.
    void headIsAnsweredAtOnceWithoutABody()
    {
        QCOMPARE(runKeys({"set", "openai", "sk-head"}).exitCode, 0);
        LocalBackend &backend = LocalBackend::instance();
        // The functions' runtime starts with the first call: not what this times.
        const hl::test::HttpReply got =
            backend.request("GET", QStringLiteral("/functions/v1/get-openai-key"), {}, m_aliceToken);
        QCOMPARE(got.status, 200);
        QVERIFY(got.body.contains("sk-head"));

        // A plain socket shows the exact bytes of the answer. A higher-level HTTP client would
        // hide a body that should not have been sent after HEAD.
        QTcpSocket socket;
        socket.connectToHost(backend.url().host(), quint16(backend.url().port()));
        QVERIFY(socket.waitForConnected(10000));
        // There is no `Connection: close`, so under HTTP/1.1 the connection stays open for the
        // second request, which sends the same headers.
        const QByteArray headers = "Host: x\r\napikey: " + backend.anonKey().toUtf8() +
                                   "\r\nAuthorization: Bearer " + m_aliceToken.toUtf8() + "\r\n\r\n";
        QElapsedTimer clock;
        clock.start();
        socket.write("HEAD /functions/v1/get-openai-key HTTP/1.1\r\n" + headers);
        QByteArray received;
        // Stops at the blank line that ends the headers, or after about ten seconds. The time is
        // taken right after that, so it covers only the wait for the headers.
        while (!received.contains("\r\n\r\n") && clock.elapsed() < 10000 && socket.waitForReadyRead(10000))
            received += socket.readAll();
        const qint64 answeredMs = clock.elapsed();
        QVERIFY2(received.startsWith("HTTP/1.1 200"), received.constData());
        QVERIFY2(answeredMs < 1000, qPrintable(QString::number(answeredMs)));
        // The 4 is the length of the blank line's `\r\n\r\n`, so headEnd is the index of the first
        // byte after the headers.
        const qsizetype headEnd = received.indexOf("\r\n\r\n") + 4;

        // No body: the next answer on the connection follows the headers directly.
        socket.write("GET /functions/v1/get-openai-key HTTP/1.1\r\n" + headers);
        // Waits for the key itself, which is in the body of the second answer, so by then the
        // headers of that answer have arrived too.
        while (!received.contains("sk-head") && socket.waitForReadyRead(10000))
            received += socket.readAll();
        // If HEAD had been answered with a body, its JSON would stand at headEnd, where the status
        // line of the second answer is expected.
        QVERIFY2(received.mid(headEnd).startsWith("HTTP/1.1 200"), received.mid(headEnd, 80).constData());
        QVERIFY(!received.left(headEnd).contains("sk-head"));
    }

    void unknownFunctionIsNotFound()
    {
        const auto error = failureOf(functions().invoke("no-such-function"));
        QVERIFY(error);
        QCOMPARE(error->status(), 404);
    }

    // Gives both users files and a post, then checks that one deletion takes everything of Alice's
    // and leaves everything of Bob's. Database rows and stored files are checked separately, as
    // either could be left behind without the other.
    void deleteUserDeletesOnlyTheCaller()
    {
        LocalBackend &backend = LocalBackend::instance();
        hl::test::createProfile(m_alice, "alice");
        hl::test::createProfile(m_bob, "bob");
        const hl::backend::StorageClient storage(m_connection);
        // Alice's objects in every bucket, and a post with an image: its rows go with the account,
        // its image through the storage service.
        hl::test::waitFor(storage.from("avatars").upload(u"avatar_" + m_alice, "a"));
        // Uploaded with Alice's token, which init() left in m_token. The name does not contain her
        // id, so unlike the avatar it cannot be matched to her by name.
        hl::test::waitFor(storage.from("board_images").upload("alice-post.png", "p"));
        hl::test::waitFor(storage.from("note-images").upload("1765700000000.png", "n"));
        hl::test::waitFor(storage.from("pdf-documents").upload(m_alice + u'/' + m_alice + u"_a.pdf", "d"));
        insertPost(m_alice, storage.from("board_images").getPublicUrl("alice-post.png"));
        // The next uploads must belong to Bob, and he is also the caller of the deletion that is
        // refused below.
        m_token = m_bobToken;
        hl::test::waitFor(storage.from("avatars").upload(u"avatar_" + m_bob, "b"));
        hl::test::waitFor(storage.from("board_images").upload("bob-post.png", "q"));
        insertPost(m_bob, storage.from("board_images").getPublicUrl("bob-post.png"));

        // Bob cannot delete Alice.
        const auto refused = failureOf(functions().invoke("deleteUser", QJsonObject{{"userId", m_alice}}));
        QVERIFY(refused);
        QCOMPARE(refused->status(), 403);
        QCOMPARE(userCount(), 2);

        // Same function and same argument as the refused call. Only the caller has changed.
        m_token = m_aliceToken;
        hl::test::waitFor(functions().invoke("deleteUser", QJsonObject{{"userId", m_alice}}));
        QCOMPARE(backend.sqlValue("select count(*) from auth.users where id = $1", {m_alice}),
                 QStringLiteral("0"));
        QCOMPARE(backend.sqlValue("select count(*) from public.users where id = $1", {m_alice}),
                 QStringLiteral("0"));
        QCOMPARE(userCount(), 1);
        // Joins the authors of all remaining posts. A post of Alice's left behind would add a
        // second id and break the equality.
        QCOMPARE(backend.sqlValue("select string_agg(creator_id::text, ',') from public.boards"), m_bob);
        // Lists the rows the storage service keeps about its objects, sorted by name so that the
        // result does not depend on their order.
        QCOMPARE(backend.sqlValue("select string_agg(name, ',' order by name) from storage.objects"),
                 QString(u"avatar_" + m_bob + u",bob-post.png"));
        // Lists the stored objects themselves, each path beginning with its bucket. A file whose
        // row was deleted but whose content stayed would show up here.
        QCOMPARE(backend.storedObjects(),
                 (QStringList{u"avatars/avatar_" + m_bob, QStringLiteral("board_images/bob-post.png")}));
    }

    // The auth service's account deletion, which deleteUser calls, answers the service key only.
    void adminDeletionTakesTheServiceKey_data()
    {
        // Labels again, as ids and tokens are made only in init(). A caller without a token gets
        // 401, while one with a token that lacks the right gets 403.
        QTest::addColumn<QString>("caller"); // "user", "anon", "none", "service"
        QTest::addColumn<QString>("target"); // "alice", "unknown", "not a uuid"
        QTest::addColumn<int>("status");
        QTest::newRow("a user's token") << "user"
                                        << "alice" << 403;
        QTest::newRow("the anon key") << "anon"
                                      << "alice" << 403;
        QTest::newRow("no token") << "none"
                                  << "alice" << 401;
        QTest::newRow("unknown account") << "service"
                                         << "unknown" << 404;
        QTest::newRow("not an account id") << "service"
                                           << "not a uuid" << 404;
        QTest::newRow("the service key") << "service"
                                         << "alice" << 200;
    }

    void adminDeletionTakesTheServiceKey()
    {
        QFETCH(QString, caller);
        QFETCH(QString, target);
        QFETCH(int, status);
        LocalBackend &backend = LocalBackend::instance();
        // The unknown id is a fresh UUID, valid in form but belonging to no account. The last
        // label is used as the id itself, since its text is already malformed.
        const QString id = target == u"alice"     ? m_alice
                           : target == u"unknown" ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                  : target;
        const QByteArray authorization = caller == u"user"      ? "Bearer " + m_aliceToken.toUtf8()
                                         : caller == u"anon"    ? "Bearer " + backend.anonKey().toUtf8()
                                         : caller == u"service" ? "Bearer " + backend.serviceKey().toUtf8()
                                                                : QByteArray();
        // The id becomes part of the path, so it is percent-encoded: `not a uuid` is sent as
        // `not%20a%20uuid`.
        const hl::test::HttpReply reply = backend.request(
            "DELETE", u"/auth/v1/admin/users/" + QString::fromUtf8(QUrl::toPercentEncoding(id)), {}, {},
            {{"Authorization", authorization}});
        QCOMPARE(reply.status, status);
        // init() makes two accounts. Only the accepted call may bring the count down to 1, and
        // each refused one must leave both.
        QCOMPARE(userCount(), status == 200 ? 1 : 2);
    }

    void userProviderKeyIsSetOnlyForThatUser()
    {
        hl::test::createProfile(m_alice, "alice");
        hl::test::createProfile(m_bob, "bob");
        // This form of the command names an account by its address and a provider, and sets the
        // key for that one user, not the one the functions hand out.
        const CommandResult result = runKeys({"user", "alice@example.com", "anthropic"}, "ak-private\n");
        QCOMPARE(result.exitCode, 0);
        QVERIFY(!result.output.contains("ak-private"));

        const hl::backend::TableQuery users(m_connection, QStringLiteral("users"));
        // Reads the same row each time, but as whoever m_token names at the moment of the call, so
        // any difference between two results comes from the caller. single() expects exactly one
        // row.
        const auto readAlice = [&] {
            return hl::test::waitFor(
                users.select("anthropic_api_key, has_anthropic_key").eq("id", m_alice).single().execute());
        };
        const QJsonObject own = readAlice();
        QCOMPARE(own.value("anthropic_api_key").toString(), QStringLiteral("ak-private"));
        QCOMPARE(own.value("has_anthropic_key").toBool(), true);

        m_token = m_bobToken;
        // Bob may learn that Alice has a key, but not the key. The member must be present and
        // null, as a missing one would not count as null.
        const QJsonObject seenByBob = readAlice();
        QVERIFY(seenByBob.value("anthropic_api_key").isNull());
        QCOMPARE(seenByBob.value("has_anthropic_key").toBool(), true);

        // The exit codes tell the two mistakes apart: 1 when no account has the address, 2 when
        // the provider is not one the command knows.
        QCOMPARE(runKeys({"user", "nobody@example.com", "openai", "x"}).exitCode, 1);
        QCOMPARE(runKeys({"user", "alice@example.com", "unknown-provider", "x"}).exitCode, 2);
    }

private:
    // Makes a new client for each call. They all share m_connection and with it the current
    // caller.
    FunctionsClient functions() const { return FunctionsClient(m_connection); }

    // Writes the row directly in the database, so no caller's token is involved. The content is a
    // single insert of an image, and its address is the post's only link to the uploaded object.
    static void insertPost(const QString &author, const QString &imageAddress)
    {
        const QJsonArray content{QJsonObject{{"insert", QJsonObject{{"image", imageAddress}}}}};
        LocalBackend::instance().sql(
            "insert into public.boards (title, board_name, content, creator_id) values ('p', 'free', $1, $2)",
            {content, author});
    }

    // Counts the accounts of the whole backend, which works because init() resets it and then
    // creates exactly two.
    static int userCount()
    {
        return LocalBackend::instance().sqlValue("select count(*) from auth.users").toInt();
    }

    // Declared before m_connection, which holds a pointer to it. Members are destroyed in reverse
    // order, so the connection goes first.
    QNetworkAccessManager m_network;
    std::shared_ptr<BackendConnection> m_connection;
    QString m_alice;
    QString m_bob;
    QString m_aliceToken;
    QString m_bobToken;
    // The token that calls through m_connection are made with. A null string stands for a caller
    // who is not signed in.
    QString m_token;
};

HL_REGISTER_TEST(FunctionsTest);
#include "tst_functions.moc"
