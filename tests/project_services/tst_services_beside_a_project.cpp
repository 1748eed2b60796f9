// hearthloom-services, the services' own program, run beside a project it knows only by its
// address: here the local backend (tokens checked with its JWT secret, the web-search chat's rows
// written through its REST API) or a project that signs with published keys (on loopback).
#include "base/error/error_text.h"
#include "base/net/multipart_builder.h"
#include "features/ai/services/chat_service.h"
#include "support/async_wait.h"
#include "support/backend/http_exchange.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/jwks/fake_key_set_server.h"
#include "support/jwks/signing_key.h"
#include "support/llm_fakes/chat_script.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/spreadsheets/xlsx_fixture.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_duckduckgo_server.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/web_page_fixtures.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <QCoroAsyncGenerator>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

using hl::test::LocalBackend;
using hl::test::SigningKey;

namespace {

// Bounds both the wait for the ready line and the wait for a program that should refuse to start.
constexpr int startTimeoutMs = 30000;
constexpr int answerTimeoutMs = 60000;
// The same text is the query the fake search has hits for, the message sent to the chat and the
// content expected in the Human row.
const QString question = QStringLiteral("slow bread");
const QString apiKey = QStringLiteral("sk-web-chat");

using Settings = QList<QPair<QString, QString>>;

// The program on a free port of 127.0.0.1, with `settings` on top of this process's environment
// (the project's variables of the test's own environment left out).
class ServicesProcess
{
public:
    explicit ServicesProcess(const Settings &settings)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The removals come before the inserts, so a variable that a test does not pass is really
        // unset, even when the machine running the tests has it. The refusal rows depend on that.
        for (const char *name : {"SUPABASE_URL", "SUPABASE_ANON_KEY", "SUPABASE_JWT_SECRET"})
            environment.remove(QLatin1String(name));
        for (const auto &[name, value] : settings)
            environment.insert(name, value);
        m_process.setProcessEnvironment(environment);
        // Should the test die without cleaning up, the program goes too.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // With port 0 the system picks the port, so tests can run side by side, but the address is
        // known only from the line the program prints when it is ready.
        m_process.start(QStringLiteral(HL_PROJECT_SERVICES_PATH),
                        {QStringLiteral("--port"), QStringLiteral("0")});
    }

    // Asks the program to end and kills it if it is still there after ten seconds. One that has
    // already ended, as in the refusal test, is left alone.
    ~ServicesProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
        }
    }

    // The address once the program says it is ready; empty when it ended or did not get ready.
    QUrl waitUntilReady()
    {
        static const QRegularExpression readyLine(QStringLiteral("ready at (http://\\S+)"));
        // One deadline covers all the output, so a program that keeps printing other lines cannot
        // stretch the wait.
        QDeadlineTimer deadline(startTimeoutMs);
        while (!deadline.hasExpired()) {
            // Complete lines already in the buffer are used up before the next wait, because
            // waitForReadyRead reports only new data and would sit out the time on a line that had
            // already come.
            while (m_process.canReadLine()) {
                const auto match = readyLine.match(QString::fromUtf8(m_process.readLine()));
                if (match.hasMatch())
                    return QUrl(match.captured(1));
            }
            // The wait is at least one millisecond, even if the deadline passes just after the
            // loop's check. A wait that brings nothing is no failure while the program runs; only
            // when it has ended is there no point in going on.
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) &&
                m_process.state() == QProcess::NotRunning)
                return {};
        }
        return {};
    }

    // How it ended, and what it said on its error output, once it has.
    std::pair<int, QString> waitForEnd()
    {
        // The exit code -1 stands for a program that did not end in time, so a comparison with the
        // expected code fails instead of hanging.
        if (!m_process.waitForFinished(startTimeoutMs))
            return {-1, QStringLiteral("still running")};
        return {m_process.exitCode(), QString::fromUtf8(m_process.readAllStandardError())};
    }

private:
    QProcess m_process;
};

// The database makes the room's id and "returning id" hands it back. The room belongs to the given
// user, which decides who may write to it in the tests below.
QString newRoom(const QString &ownerId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, 'New Chat') returning id"),
        {ownerId});
}

// The rows come oldest first, the user's id cast to text, so that a whole exchange can be compared
// with plain lists of strings: the question first, then the answer.
QList<QStringList> savedRows(const QString &room)
{
    return LocalBackend::instance().sql(
        QStringLiteral("select role, content, user_id::text from public.llm_chat_messages where chat_id = $1 "
                       "order by created_at"),
        {room});
}

// What the chat client read: its items, or the failure that ended the stream.
QStringList readAnswer(QCoro::AsyncGenerator<hl::StreamedResponseData> stream)
{
    // The stream is a parameter and the lambda captures nothing: a coroutine keeps its parameters
    // in its own frame, while captures would stay in the lambda object and be lost with it.
    auto reading = [](QCoro::AsyncGenerator<hl::StreamedResponseData> stream) -> QCoro::Task<QStringList> {
        QStringList items;
        try {
            QCORO_FOREACH(const hl::StreamedResponseData &item, stream)
            {
                // Each item becomes one string with its kind in front, so a test compares the
                // order and the split of the pieces too. An item with neither text nor error adds
                // nothing.
                if (item.text)
                    items << u"text:" + *item.text;
                else if (item.error)
                    items << u"error:" + *item.error;
            }
        } catch (...) {
            // An exception becomes the last entry, after the items read before it. The refusal
            // tests can thus look for "failed:" in the list instead of catching anything.
            items << u"failed:" + hl::errorText(std::current_exception());
        }
        co_return items;
    };
    return hl::test::waitFor(reading(std::move(stream)), answerTimeoutMs);
}

} // namespace

// The fake site, search and model are members shared by all the tests, while each test run starts
// a program of its own and ends it when the ServicesProcess leaves scope.
class ServicesBesideAProjectTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The fakes are linked: the search's only hit for the question leads to the article on the
        // fake site, and the model expects the key that ask sends.
        m_site.setPage(QStringLiteral("/bread"), hl::test::web_page_fixtures::articlePage());
        m_search.setHits(question,
                         {{QStringLiteral("Slow bread"), m_site.url(QStringLiteral("/bread")).toString(),
                           QStringLiteral("It rises overnight")}});
        m_model.setExpectedKey(apiKey);
    }

    // Each row gets one setting wrong and leaves the rest usable where it matters: the ftp row
    // carries a key, so only the address can be the reason for the refusal.
    void refusesToStartWithoutAProject_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("named");
        const QPair<QString, QString> key{QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("a-key")};
        QTest::addRow("no address") << Settings{key} << QStringLiteral("SUPABASE_URL is not set");
        QTest::addRow("an address of another kind")
            << Settings{{QStringLiteral("SUPABASE_URL"), QStringLiteral("ftp://project.example")}, key}
            << QStringLiteral("SUPABASE_URL is no http or https address");
        QTest::addRow("no API key") << Settings{{QStringLiteral("SUPABASE_URL"),
                                                 QStringLiteral("https://project.example")}}
                                    << QStringLiteral("SUPABASE_ANON_KEY is not set");
    }

    void refusesToStartWithoutAProject()
    {
        QFETCH(Settings, settings);
        QFETCH(QString, named);
        ServicesProcess services(settings);
        // The program has to end by itself, with exit code 1 and an error output that names the
        // setting at fault.
        const auto [exitCode, errors] = services.waitForEnd();
        QCOMPARE(exitCode, 1);
        QVERIFY2(errors.contains(named), qPrintable(errors));
    }

    void storesTheWebChatExchangeThroughTheProjectsRestApi()
    {
        LocalBackend &backend = LocalBackend::instance();
        const QString user = hl::test::createMember(QStringLiteral("beside.minji"));
        const QString room = newRoom(user);
        ServicesProcess services(besideTheLocalBackend());
        const QUrl url = services.waitUntilReady();
        QVERIFY(url.isValid());
        m_model.setScript(
            ChatScript().text(QStringLiteral("Slow bread ")).text(QStringLiteral("rises overnight.")));

        const QStringList items = ask(url, user, room, backend.mintToken(user));
        // The two scripted pieces reach the client as two items, while the saved AI row below
        // holds them joined as one text.
        QCOMPARE(items,
                 (QStringList{QStringLiteral("text:Slow bread "), QStringLiteral("text:rises overnight.")}));
        // The program has no way to the database but the project's REST API, as the asking user.
        QCOMPARE(savedRows(room),
                 (QList<QStringList>{
                     {QStringLiteral("Human"), question, user},
                     {QStringLiteral("AI"), QStringLiteral("Slow bread rises overnight."), user}}));
    }

    void refusesWhatTheProjectWouldRefuse_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("refusal");
        QTest::addRow("a token of another project") << "other project"
                                                    << "failed:Server error: 401";
        QTest::addRow("another user's room") << "other room"
                                             << "failed:Server error: 403";
    }

    // Each row breaks one thing only. The first signs the right claims with a wrong secret and
    // asks in the user's own room; the second has a valid token but names a room that another
    // member owns.
    void refusesWhatTheProjectWouldRefuse()
    {
        QFETCH(QString, caller);
        QFETCH(QString, refusal);
        LocalBackend &backend = LocalBackend::instance();
        // The row's name becomes part of the member names, so the rows do not share members:
        // "another user's room" turns into "another.users.room".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'.').remove(u'\'');
        const QString user = hl::test::createMember(u"asker." + tag);
        QString room = newRoom(user);
        QString token = backend.mintToken(user);
        if (caller == u"other project")
            token = QString::fromLatin1(
                hl::test::signHs256("another-project-secret", hl::test::userClaims(user)));
        else
            room = newRoom(hl::test::createMember(u"owner." + tag));
        ServicesProcess services(besideTheLocalBackend());
        const QUrl url = services.waitUntilReady();
        QVERIFY(url.isValid());
        m_model.setScript(ChatScript().text(QStringLiteral("never asked")));
        // The model is shared with the other tests and may already have requests, so the count is
        // taken before asking and compared afterwards.
        const qsizetype modelCalls = m_model.requests().size();

        const QStringList items = ask(url, user, room, token);
        QCOMPARE(items.size(), 1);
        // Only the start is compared, so the message may go on after the status.
        QVERIFY2(items.first().startsWith(refusal), qPrintable(items.first()));
        QVERIFY(savedRows(room).isEmpty());
        // An unchanged count shows that the refusal came before the model was asked, not merely
        // before the answer was saved.
        QCOMPARE(m_model.requests().size(), modelCalls);
    }

    void takesTokensSignedWithThePublishedKeys_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        const QJsonObject claims =
            hl::test::userClaims(QStringLiteral("6a3e9a40-5f1c-4b59-9f55-3f8d1b7c2e10"));
        QTest::addRow("ES256 signed with the published key") << m_ec.sign(claims) << 200;
        QTest::addRow("RS256 signed with the published key") << m_rsa.sign(claims) << 200;
        // The key id is one the project publishes but the key is another, so finding the id is not
        // enough: the signature itself has to fail.
        QTest::addRow("ES256 signed with another key under its id")
            << SigningKey::ec(m_ec.keyId()).sign(claims) << 401;
        QTest::addRow("expired ES256") << m_ec.sign(hl::test::userClaims(QStringLiteral("u"), -60)) << 401;
        // The settings of this test hold no JWT secret and the key set has only the EC and RSA
        // keys, so a token signed with a shared secret must be refused.
        QTest::addRow("HS256, which this project does not sign")
            << hl::test::signHs256("guessed-secret", claims) << 401;
    }

    void takesTokensSignedWithThePublishedKeys()
    {
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        // Declared before the program, the key server is destroyed after it and can answer for as
        // long as the program runs.
        hl::test::FakeKeySetServer project;
        project.setKeys({m_ec.jwk(), m_rsa.jwk()});
        ServicesProcess services({{QStringLiteral("SUPABASE_URL"), project.projectUrl().toString()},
                                  {QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("a-public-key")}});
        const QUrl url = services.waitUntilReady();
        QVERIFY(url.isValid());
        hl::MultipartBuilder form;
        // A workbook with one sheet S and the single value 7, from which the text "## S\n7" is
        // expected.
        form.addFile(QStringLiteral("file"), QStringLiteral("book.xlsx"), "application/octet-stream",
                     hl::test::xlsxWorkbook({{QStringLiteral("S"), "<row><c><v>7</v></c></row>"}}, {}));
        // The request needs the content type of this very form: it names the boundary without
        // which a multipart body cannot be split.
        const hl::MultipartBody body = form.build();
        QNetworkAccessManager network;
        const hl::test::HttpReply reply = hl::test::exchange(
            network, "POST", url.resolved(QUrl(QStringLiteral("/spreadsheet/parse/text-only"))),
            {{"Content-Type", body.contentType}, {"Authorization", "Bearer " + token}}, body.data);
        QCOMPARE(reply.status, status);
        if (status == 200)
            QCOMPARE(reply.json()[u"extracted_text"].toString(), QStringLiteral("## S\n7"));
    }

private:
    using ChatScript = hl::test::ChatScript;

    // The local backend as the project, and the outside services the web-search chat asks.
    Settings besideTheLocalBackend() const
    {
        LocalBackend &backend = LocalBackend::instance();
        return {{QStringLiteral("SUPABASE_URL"), backend.url().toString()},
                {QStringLiteral("SUPABASE_ANON_KEY"), backend.anonKey()},
                {QStringLiteral("SUPABASE_JWT_SECRET"), QString::fromUtf8(backend.jwtSecret())},
                {QStringLiteral("HL_DUCKDUCKGO_URL"), m_search.url().toString()},
                {QStringLiteral("HL_OPENAI_BASE_URL"), m_model.baseUrl().toString()},
                {QStringLiteral("HL_WEB_ALLOW_PRIVATE_ADDRESSES"), QStringLiteral("1")}};
    }

    // The chat client is local, which works because readAnswer waits for the stream before ask
    // returns.
    QStringList ask(const QUrl &services, const QString &user, const QString &room, const QString &token)
    {
        hl::ChatService chat(services.resolved(QUrl(QStringLiteral("/web-chat/v1"))));
        return readAnswer(
            chat.sendMessageStream(apiKey, room, question, QStringLiteral("OpenAI-4.1"), user, token));
    }

    hl::test::FakeWebSite m_site;
    hl::test::FakeDuckDuckGoServer m_search;
    hl::test::FakeOpenAIServer m_model;
    // Both keys are made once with the test object: the _data slot signs tokens with them and the
    // test publishes their public halves, so the two must see the same pair.
    SigningKey m_ec = SigningKey::ec(QStringLiteral("ec-1"));
    SigningKey m_rsa = SigningKey::rsa(QStringLiteral("rsa-1"));
};

HL_REGISTER_TEST(ServicesBesideAProjectTest);

#include "tst_services_beside_a_project.moc"
