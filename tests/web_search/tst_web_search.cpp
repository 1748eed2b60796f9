/*
 * Runs the web search service against a fake search engine behind a fake proxy that wants a login,
 * and checks how hits are parsed, filtered, cut and paged, and how a failure is reported. The
 * endpoint and the proxy's environment variables have to be set before the first search, which
 * initTestCase sees to. The tests then share one engine: they set its hits or status, search, and
 * compare the results with what the engine recorded.
 */
#include "support/async_wait.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_duckduckgo_server.h"
#include "support/web_fakes/fake_http_proxy.h"
#include "support/web_fakes/private_addresses_allowed.h"
#include "web/search/duckduckgo_endpoint.h"
#include "websearch/web_search_exception.h"
#include "websearch/web_search_service.h"

#include <QTest>

#include <memory>

using hl::WebSearchResult;
using hl::test::FakeSearchHit;

// Test data columns go through Qt's meta-type system, which has to know the element type of the
// lists of hits.
Q_DECLARE_METATYPE(hl::test::FakeSearchHit)

namespace {

const QString proxyUser = QStringLiteral("hl-user");
// Holds the characters that make proxy addresses awkward to split.
const QString proxyPassword = QStringLiteral("p@ss:w0rd");

QList<FakeSearchHit> numberedHits(int count, const QString &host = QStringLiteral("site.example"))
{
    QList<FakeSearchHit> hits;
    for (int i = 0; i < count; ++i)
        hits.append({QStringLiteral("Hit %1").arg(i), QStringLiteral("https://%1/page/%2").arg(host).arg(i),
                     QStringLiteral("Snippet %1").arg(i)});
    return hits;
}

QStringList urlsOf(const QList<WebSearchResult> &results)
{
    QStringList urls;
    for (const WebSearchResult &result : results)
        urls << result.url;
    return urls;
}

} // namespace

class WebSearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // No backend client in this process: the proxy comes from the environment, and the search
        // client made by the first search keeps it for the rest of the run.
        m_engine = std::make_unique<hl::test::FakeDuckDuckGoServer>();
        m_proxy = std::make_unique<hl::test::FakeHttpProxy>(proxyUser, proxyPassword);
        hl::test::providers().read(hl::web::duckDuckGoEndpointProvider)->setUrl(m_engine->url());
        // The joined value holds two colons, and only the first separates the user from the
        // password.
        qputenv("PROXY_AUTH", (proxyUser + u':' + proxyPassword).toUtf8());
        qputenv("PROXY_ENDPOINT", m_proxy->endpoint().toUtf8());
    }

    // The endpoint belongs to the providers shared across this process, so the fake's address must
    // not stay in it after this class.
    void cleanupTestCase()
    {
        hl::test::providers().read(hl::web::duckDuckGoEndpointProvider)->resetUrl();
        // A failed check in engineFailureIsAWebSearchException returns before the status is put
        // back there.
        m_engine->setStatus(200);
    }

    void hitsAreReadFromTheResultPageThroughTheProxy()
    {
        // The first hit carries tags and an entity, which must come out as plain text. The second
        // has no snippet and must still be a result, with an empty one.
        m_engine->setHits(QStringLiteral("slow bread"),
                          {{QStringLiteral("How to bake <b>slow</b> <b>bread</b> &amp; more"),
                            QStringLiteral("https://bread.example/slow?x=1&y=2"),
                            QStringLiteral("Slow bread rises <b>overnight</b>.")},
                           {QStringLiteral("Bread FAQ"), QStringLiteral("https://faq.example/"), QString()}});

        hl::WebSearchService service(hl::test::providers());
        const QList<WebSearchResult> results =
            hl::test::waitFor(service.performWebSearch(QStringLiteral("slow bread")));

        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].title, QStringLiteral("How to bake slow bread & more"));
        QCOMPARE(results[0].url, QStringLiteral("https://bread.example/slow?x=1&y=2"));
        QCOMPARE(results[0].snippet, QStringLiteral("Slow bread rises overnight."));
        QCOMPARE(results[1].title, QStringLiteral("Bread FAQ"));
        QCOMPARE(results[1].snippet, QString());

        // Every request went through the proxy with the credentials, with the browser-like headers.
        const QList<hl::test::RecordedRequest> requests = m_engine->requests();
        QVERIFY(!requests.isEmpty());
        // Equal counts show that no request reached the engine around the proxy.
        QCOMPARE(m_proxy->forwarded().size(), requests.size());
        QVERIFY(requests.last().header("User-Agent").startsWith("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
        QCOMPARE(requests.last().header("Accept-Language"), QByteArray("en-US,en;q=0.5"));
        QCOMPARE(requests.last().header("Cache-Control"), QByteArray("no-cache"));
    }

    void hitsAreFilteredAndCut_data()
    {
        QTest::addColumn<QList<FakeSearchHit>>("hits");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("pagesAsked");

        // 60 hits, none of them usable: the search gives up after 6 requests with an empty result,
        // not an error.
        QTest::addRow("all on blacklisted hosts") << numberedHits(30, QStringLiteral("www.youtube.com")) +
                                                         numberedHits(30, QStringLiteral("naver.com"))
                                                  << QStringList{} << 6;
        QList<FakeSearchHit> mentions = numberedHits(3);
        // The blacklist is matched against more than the host and without regard to case: this hit
        // falls for its query string and the next for its host, which leaves only page/0.
        mentions[1].url = QStringLiteral("https://site.example/share?via=YouTube.com");
        mentions[2].url = QStringLiteral("https://youtu.be/abc");
        QTest::addRow("a mention in the query string counts")
            << mentions << QStringList{"https://site.example/page/0"} << 1;
        QStringList first30;
        for (int i = 0; i < 30; ++i)
            first30 << QStringLiteral("https://site.example/page/%1").arg(i);
        // Paging does not stop at 30 usable hits: 4 pages are enough to deliver all 40 hits of the
        // mixed row below, yet here 6 are asked for. The cut to 30 comes afterwards.
        QTest::addRow("only the first 30, in the engine's order") << numberedHits(75) << first30 << 6;
        // Even numbers become blacklisted, so the 20 odd ones from 1 to 39 are expected. Cutting
        // to 30 before filtering would leave only 15.
        QList<FakeSearchHit> mixed = numberedHits(40);
        for (int i = 0; i < 40; i += 2)
            mixed[i].url = QStringLiteral("https://m.youtube.com/watch?v=%1").arg(i);
        QStringList odd;
        for (int i = 1; i < 40; i += 2)
            odd << QStringLiteral("https://site.example/page/%1").arg(i);
        QTest::addRow("blacklisted hits do not count towards 30") << mixed << odd << 4;
        QTest::addRow("nothing found") << QList<FakeSearchHit>{} << QStringList{} << 1;
    }

    void hitsAreFilteredAndCut()
    {
        QFETCH(QList<FakeSearchHit>, hits);
        QFETCH(QStringList, expected);
        QFETCH(int, pagesAsked);

        // The row's name doubles as the query, so the hits of one row are not set under the query
        // of another.
        const QString query = QString::fromUtf8(QTest::currentDataTag());
        m_engine->setHits(query, hits);
        // The engine's record grows over the whole run, so the pages of this search are counted as
        // a difference.
        const qsizetype before = m_engine->requests().size();
        hl::WebSearchService service(hl::test::providers());
        QCOMPARE(urlsOf(hl::test::waitFor(service.performWebSearch(query))), expected);
        QCOMPARE(m_engine->requests().size() - before, pagesAsked);
    }

    void engineFailureIsAWebSearchException()
    {
        // 202 lies in HTTP's success range, but the search has to treat it as a failure.
        m_engine->setStatus(202);
        hl::WebSearchService service(hl::test::providers());
        try {
            // Waiting rethrows what the task threw, so QFAIL is reached only if the search
            // succeeded.
            hl::test::waitFor(service.performWebSearch(QStringLiteral("anything")));
            QFAIL("the search should have failed");
        } catch (const hl::WebSearchException &error) {
            // The whole text is compared: the exception's name, the Korean message and the cause
            // with its status code.
            QCOMPARE(error.toString(),
                     QStringLiteral("WebSearchException: 웹 검색 실패: DuckDuckGo answered HTTP 202"));
        }
        // The engine is shared, so later searches would fail as well if it kept answering 202.
        m_engine->setStatus(200);
    }

private:
    std::unique_ptr<hl::test::FakeDuckDuckGoServer> m_engine;
    // Has to last as long as the tests: the search client keeps the proxy of the first search, so
    // a new one made between tests would not be used.
    std::unique_ptr<hl::test::FakeHttpProxy> m_proxy;
    // The fakes serve on this computer, where pages are otherwise never fetched from.
    hl::test::PrivateAddressesAllowed m_privateAddressesAllowed;
};

HL_REGISTER_TEST(WebSearchTest);
#include "tst_web_search.moc"
