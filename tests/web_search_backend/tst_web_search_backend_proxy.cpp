/*
 * Checks where a web search takes its proxy from: the backend if it hands one out, otherwise the
 * environment. Each row starts two fake proxies with different logins, sets or removes the
 * backend's proxy keys and searches in a child process, where the choice is made afresh. The
 * requests counted at the engine and at both proxies show which way the search went, and the
 * child's console lines show whether a failed lookup was reported.
 */
#include "search_in_fresh_process.h"
#include "support/ai_session/backend_keys.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_duckduckgo_server.h"
#include "support/web_fakes/fake_http_proxy.h"
#include "support/web_fakes/private_addresses_allowed.h"
#include "web/search/duckduckgo_endpoint.h"

#include <QTest>

#include <memory>

using hl::test::FakeHttpProxy;

namespace {

// Used twice: the engine's hits are set under this text, and the child searches for it.
const QString query = QStringLiteral("bread through a proxy");
const hl::test::BackendLogin login{QStringLiteral("searcher@example.com"), QStringLiteral("password123")};
// Both logins hold the characters that make proxy addresses awkward to split.
const QString backendProxyUser = QStringLiteral("hl-backend");
const QString backendProxyPassword = QStringLiteral("p@ss:w0rd");
// Differs from the backend's login, so a proxy given the other one's credentials would not forward
// the request.
const QString environmentProxyUser = QStringLiteral("hl-environment");
const QString environmentProxyPassword = QStringLiteral("env@p:ss");
// Has to match the start of the message the child prints, because failures are picked out of its
// output by this text.
const QString failurePrefix = QStringLiteral("Failed to get IpRoyal proxy config: ");

} // namespace

class WebSearchBackendProxyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The account and the hits serve both rows, so they are made once.
    void initTestCase()
    {
        hl::test::LocalBackend &backend = hl::test::LocalBackend::instance();
        backend.reset();
        backend.createUser(login.email, login.password);
        m_engine = std::make_unique<hl::test::FakeDuckDuckGoServer>();
        m_engine->setHits(query,
                          {{QStringLiteral("Rye"), QStringLiteral("https://rye.example/"), QString()},
                           {QStringLiteral("Spelt"), QStringLiteral("https://spelt.example/"), QString()}});
    }

    // The keys are kept in the shared local backend, not in this object, so they would outlast it.
    void cleanupTestCase() { hl::test::clearBackendKeys(); }

    void proxyComesFromTheBackendElseFromTheEnvironment_data()
    {
        QTest::addColumn<bool>("backendHasProxy");
        // Empty when the backend handed out a proxy.
        QTest::addColumn<QString>("printedFailure");

        QTest::newRow("backend proxy wins over the environment's") << true << QString();
        QTest::newRow("backend has none: environment's proxy")
            << false << QStringLiteral("The proxy is not configured on this project");
    }

    void proxyComesFromTheBackendElseFromTheEnvironment()
    {
        QFETCH(bool, backendHasProxy);
        QFETCH(QString, printedFailure);

        // Both proxies run in both rows, so a request to the wrong one is recorded. Being new for
        // each row, their counts start at zero.
        FakeHttpProxy backendProxy(backendProxyUser, backendProxyPassword);
        FakeHttpProxy environmentProxy(environmentProxyUser, environmentProxyPassword);
        // An empty value removes the key, and the backend's function answers an error.
        hl::test::setBackendKey(QStringLiteral("iproyal-proxy-auth"),
                                backendHasProxy ? backendProxyUser + u':' + backendProxyPassword : QString());
        hl::test::setBackendKey(QStringLiteral("iproyal-proxy-endpoint"),
                                backendHasProxy ? backendProxy.endpoint() : QString());
        QProcessEnvironment environment;
        // The environment's proxy is offered in both rows. In the first it is there to be passed
        // over, which shows that the backend's takes precedence.
        environment.insert(QStringLiteral("PROXY_AUTH"),
                           environmentProxyUser + u':' + environmentProxyPassword);
        environment.insert(QStringLiteral("PROXY_ENDPOINT"), environmentProxy.endpoint());
        // Setting the endpoint's url in this process would not reach the child, so the fake
        // engine's address travels in a variable.
        environment.insert(hl::web::DuckDuckGoEndpoint().environmentVariable(), m_engine->url().toString());

        // The engine still holds the requests of the previous row, so only the difference belongs
        // to this search.
        const qsizetype before = m_engine->requests().size();
        const hl::test::ChildSearch search = hl::test::searchInFreshProcess(login, query, environment);
        QCOMPARE(search.exitCode, 0);
        QCOMPARE(search.resultUrls, (QStringList{"https://rye.example/", "https://spelt.example/"}));

        // Each engine request went through the expected proxy, which forwards only with its own login;
        // the other one was never contacted.
        const qsizetype engineRequests = m_engine->requests().size() - before;
        // Without this, a search that sent nothing would pass the next comparison as 0 against 0.
        QVERIFY(engineRequests > 0);
        const FakeHttpProxy &used = backendHasProxy ? backendProxy : environmentProxy;
        const FakeHttpProxy &unused = backendHasProxy ? environmentProxy : backendProxy;
        QCOMPARE(used.forwarded().size(), engineRequests);
        QCOMPARE(unused.forwarded().size(), 0);
        // A request turned away for its missing login is not counted as forwarded, so the
        // challenges have to be zero as well.
        QCOMPARE(unused.challenged(), 0);

        const QStringList failures = search.consoleLines.filter(failurePrefix);
        if (printedFailure.isEmpty()) {
            QCOMPARE(failures, QStringList());
        } else {
            // The failed lookup is reported exactly once, and the search still succeeds.
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().contains(printedFailure), qPrintable(failures.first()));
        }
    }

private:
    std::unique_ptr<hl::test::FakeDuckDuckGoServer> m_engine;
    // The fakes serve on this computer, where pages are otherwise never fetched from.
    hl::test::PrivateAddressesAllowed m_privateAddressesAllowed;
};

HL_REGISTER_TEST(WebSearchBackendProxyTest);
#include "tst_web_search_backend_proxy.moc"
