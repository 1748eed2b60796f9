#include "support/async_wait.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/private_addresses_allowed.h"
#include "support/web_fakes/web_page_fixtures.h"
#include "web/html/html_document.h"
#include "websearch/web_search_exception.h"
#include "websearch/web_search_service.h"

#include <QTest>

#include <memory>

using hl::WebPageContent;
using hl::WebSearchService;
namespace fixtures = hl::test::web_page_fixtures;

namespace {

const QString failed = QStringLiteral("웹페이지 내용 추출 실패: ");

// The message of the failure, or a note that there was none.
QString failureOf(WebSearchService &service, const QString &url)
{
    try {
        hl::test::waitFor(service.extractWebPageContent(url));
    } catch (const hl::WebSearchException &error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

class PageExtractionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_site = std::make_unique<hl::test::FakeWebSite>();
        m_site->setPage(QStringLiteral("/article"), fixtures::articlePage());
        m_site->setPage(QStringLiteral("/script-only"), fixtures::scriptOnlyPage());
        m_site->setPage(QStringLiteral("/tiny"), fixtures::tinyPage());
        m_site->setPage(QStringLiteral("/paragraphs"), fixtures::paragraphsOnlyPage());
        m_site->setSilent(QStringLiteral("/slow"));
        m_site->setPage(QStringLiteral("/huge"),
                        "<html><body><p>" + QByteArray(300 * 1024, 'x') + "</p></body></html>");
    }

    void articleKeepsMainContentWithoutFurniture()
    {
        WebSearchService service(hl::test::providers());
        const QString url = m_site->url(QStringLiteral("/article")).toString();
        const WebPageContent page = hl::test::waitFor(service.extractWebPageContent(url));

        QCOMPARE(page.url, url);
        QCOMPARE(page.title, QStringLiteral("How to bake slow bread"));
        QVERIFY2(
            page.content.startsWith(QStringLiteral("How to bake slow bread\nSlow bread rises overnight")),
            qPrintable(page.content));
        QVERIFY(page.content.contains(QStringLiteral("500 g flour\n10 g salt")));
        for (const char *furniture :
             {"SCRIPT-TEXT", "NAV-TEXT", "SIDEBAR-TEXT", "AD-TEXT", "DATE-TEXT", "SHARE-TEXT", "COMMENT-TEXT",
              "ASIDE-TEXT", "BUTTON-TEXT", "FOOTER-TEXT"}) {
            QVERIFY2(!page.content.contains(QLatin1String(furniture)), furniture);
            QVERIFY2(!page.markdown.contains(QLatin1String(furniture)), furniture);
        }

        const QString expectedMarkdown = QStringLiteral(
            "# How to bake slow bread\n\n"
            "Slow bread rises overnight in a cool room. The long rise gives the crumb its taste and its open "
            "holes.\n\n"
            "## What you need\n\n"
            "* 500 g flour\n* 10 g salt\n* a pinch of yeast\n\n"
            "Mix everything with **350 g water**, cover the bowl and *wait*. See the "
            "[full guide](https://bread.example/guide).\n\n"
            "```text\nday 1: mix\nday 2: bake\n```\n\n"
            "| Step | Time |\n| --- | --- |\n| Rise | \\*\\*Room \\| Hours\\*\\* --- \\| --- cool \\| 12 |");
        QCOMPARE(page.markdown, expectedMarkdown);
    }

    void failuresCarryTheirMessages_data()
    {
        QTest::addColumn<QString>("path"); // a path of the fake site, or a whole address with "!"
        QTest::addColumn<QString>("message");

        QTest::addRow("empty address") << "!"
                                       << "URL이 비어있습니다";
        QTest::addRow("missing page")
            << "/missing" << failed + u"WebSearchException: HTTP 404: 페이지를 불러올 수 없습니다";
        QTest::addRow("nothing left but scripts")
            << "/script-only"
            << failed +
                   u"WebSearchException: 이 페이지는 iframe 또는 JavaScript를 사용하여 콘텐츠를 로드합니다. "
                   u"직접 접근할 수 없습니다.";
        QTest::addRow("too little text")
            << "/tiny" << failed + u"WebSearchException: 페이지에서 충분한 콘텐츠를 찾을 수 없습니다.";
        QTest::addRow("local file") << "!file:///etc/passwd"
                                    << failed + u"Only http and https addresses can be fetched";
        QTest::addRow("other scheme")
            << "!ftp://example.com/x" << failed + u"Only http and https addresses can be fetched";
        QTest::addRow("slow page") << "/slow" << failed + u"127.0.0.1 did not answer within 0.3 seconds";
        QTest::addRow("oversize page")
            << "/huge" << failed + u"The page of 127.0.0.1 is larger than 262144 bytes";
    }

    void failuresCarryTheirMessages()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        hl::ProviderContainer providers;
        providers.overrideWith(hl::webPageLimitsProvider, [](hl::Ref &) {
            return hl::WebPageLimits{.timeout = std::chrono::milliseconds(300), .maxBytes = 256 * 1024};
        });
        WebSearchService service(providers);
        const QString url = path.startsWith(u'!') ? path.mid(1) : m_site->url(path).toString();
        QCOMPARE(failureOf(service, url), message);
    }

    void withoutACandidateTheParagraphsAndTheBodyServe()
    {
        WebSearchService service(hl::test::providers());
        const WebPageContent page = hl::test::waitFor(
            service.extractWebPageContent(m_site->url(QStringLiteral("/paragraphs")).toString()));
        // An h1 of three characters is passed over for the title element.
        QCOMPARE(page.title, QStringLiteral("Notes"));
        QCOMPARE(page.content,
                 QStringLiteral(
                     "The second paragraph is a bit longer still, so that it sorts before the first one in "
                     "the fallback.\n\nThe first paragraph is long enough to count, with well over fifty "
                     "characters of text in it."));
        QVERIFY2(page.markdown.startsWith(QStringLiteral("# Abc\n\nThe first paragraph")),
                 qPrintable(page.markdown));
        QVERIFY(page.markdown.endsWith(QStringLiteral("Short one.")));
    }

    void titleRules_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");

        QTest::addRow("open graph first, spaces cleaned")
            << "<meta property=\"og:title\" content=\"  Open\tgraph  title \"><title>Page title</title>"
            << "<h1>Heading</h1>"
            << "Open graph title";
        QTest::addRow("twitter when open graph is short")
            << "<meta property=\"og:title\" content=\"abc\"><meta name=\"twitter:title\" content=\"Tweet "
               "title\">"
            << ""
            << "Tweet title";
        QTest::addRow("heading before the title element") << "<title>Page title</title>"
                                                          << "<h1>\n Heading one \n</h1>"
                                                          << "Heading one";
        QTest::addRow("three characters are not enough") << "<title>Page title</title>"
                                                         << "<h1>Abc</h1>"
                                                         << "Page title";
        QTest::addRow("only the first heading is looked at") << "<title>Page</title>"
                                                             << "<h1>Ab</h1><h1>Long one</h1>"
                                                             << "Page";
        QTest::addRow("none") << "<title>Abc</title>"
                              << ""
                              << "제목 없음";
    }

    void titleRules()
    {
        QFETCH(QString, head);
        QFETCH(QString, body);
        QFETCH(QString, title);
        const auto document = hl::web::HtmlDocument::parse(u"<html><head>" + head + u"</head><body>" + body +
                                                           u"</body></html>");
        QCOMPARE(WebSearchService::_extractTitle(document), title);
    }

    void nestedTablesAreFlattened_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");

        QTest::addRow("header row in bold, then a rule")
            << "<table><tr><th> Name </th><th>Age</th></tr><tr><td>Kim\n Min</td><td>30</td></tr></table>"
            << "**Name | Age**\n--- | ---\nKim Min | 30";
        QTest::addRow("no header cells") << "<table><tr><td>a</td><td></td><td>b</td></tr><tr><td> </td></tr>"
                                            "<tr><td>c</td></tr></table>"
                                         << "a | b\nc";
        QTest::addRow("header cells on a later row are plain")
            << "<table><tr><td>a</td></tr><tr><th>h</th></tr></table>"
            << "a\nh";
    }

    void nestedTablesAreFlattened()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        const auto document = hl::web::HtmlDocument::parse(table);
        QCOMPARE(WebSearchService::_flattenNestedTable(document.querySelector(QStringLiteral("table"))),
                 text);
    }

    void flatteningWorksOnACopy()
    {
        const auto document = hl::web::HtmlDocument::parse(QStringLiteral(
            "<div id=c><table><tr><td><table><tr><td>in</td></tr></table></td></tr></table></div>"));
        const hl::web::HtmlNode original = document.querySelector(QStringLiteral("#c"));
        const hl::web::HtmlNode copy = WebSearchService::_preprocessNestedTables(original);
        QCOMPARE(copy.querySelectorAll(QStringLiteral("table")).size(), 1);
        QCOMPARE(copy.querySelector(QStringLiteral("div.flattened-table")).text(), QStringLiteral("in"));
        QCOMPARE(original.querySelectorAll(QStringLiteral("table")).size(), 2);
    }

    void markdownCleanUp_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("cleaned");

        QTest::addRow("blank lines squeezed") << "a\n\n\n\nb"
                                              << "a\n\nb";
        QTest::addRow("runs of blanks") << "a  \t b\tc"
                                        << "a bc";
        QTest::addRow("empty headings, bare bullets and dashes") << "x\n##\n*\n- \ny"
                                                                 << "x\n\n\n\ny";
    }

    void markdownCleanUp()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, cleaned);
        QCOMPARE(WebSearchService::_cleanMarkdown(markdown), cleaned);
    }

private:
    std::unique_ptr<hl::test::FakeWebSite> m_site;
    // The fakes serve on this computer, where pages are otherwise never fetched from.
    hl::test::PrivateAddressesAllowed m_privateAddressesAllowed;
};

HL_REGISTER_TEST(PageExtractionTest);
#include "tst_page_extraction.moc"
