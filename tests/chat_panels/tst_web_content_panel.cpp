/*
 * Drives the panel with results handed to _addChosenResults and compares two lists afterwards: the
 * addresses the panel lists and the pages webContentProvider holds. The two differ by design,
 * since a page that failed is listed without being stored and one address can be stored twice.
 * Removing results in the panel also removes their pages, and emptying the store empties the
 * panel. Widgets are found by object name and become visible after an animation or a redraw, so
 * the tests wait for them with QTRY_VERIFY before clicking.
 */
#include "base/state/provider_container.h"
#include "features/ai/view_models/web_content_import.h"
#include "features/ai/view_models/web_content_notifier.h"
#include "features/chat/views/web_content_panel.h"
#include "panel_host.h"
#include "support/async_wait.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/private_addresses_allowed.h"
#include "support/web_fakes/web_page_fixtures.h"
#include "ui/message_bar.h"
#include "url_recorder.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using hl::WebContentPanel;
using hl::WebSearchResult;
using hl::test::PanelHost;

namespace {

// Upper limit in milliseconds for one extraction run, 20 seconds; a run that ends earlier is not
// held back by it.
constexpr int extractTimeoutMs = 20000;

// Keeps the panel's order and includes pages whose extraction failed, so it can be longer than
// what storedUrls returns.
QStringList listedUrls(const WebContentPanel &panel)
{
    QStringList urls;
    for (const WebSearchResult &result : panel.webResults())
        urls << result.url;
    return urls;
}

// Reads the provider anew at each call and keeps duplicates, which lets a test see that one
// address was stored twice.
QStringList storedUrls(PanelHost &host)
{
    QStringList urls;
    for (const hl::WebPageContent &page : host.providers().read(hl::webContentProvider))
        urls << page.url;
    return urls;
}

// Null as long as the row is not drawn. The list builds its rows anew after a change, so callers
// look the row up again instead of keeping the pointer.
QWidget *itemOf(const WebContentPanel &panel, const QString &url)
{
    for (QWidget *item : panel.findChildren<QWidget *>(QStringLiteral("webResultItem"))) {
        if (item->property("url").toString() == url)
            return item;
    }
    return nullptr;
}

// Null counts as not shown, so one check covers a widget that does not exist and one that is
// hidden. A widget inside a hidden parent is not visible either.
bool shown(const QWidget *widget)
{
    return widget && widget->isVisible();
}

// Returns when the task of the run is finished, so the list and the store can be compared right
// afterwards without further waiting.
void addAndWait(WebContentPanel &panel, const QList<WebSearchResult> &results)
{
    hl::test::waitFor(panel._addChosenResults(results), extractTimeoutMs);
}

} // namespace

// The column where the user gathers web pages as chat context, against pages on loopback.
class WebContentPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The two buttons do no more than call the toggle callback; the state changes when
    // setCollapsed is called, which the test does in place of the page. Content goes away at once
    // but comes back after the animation, hence plain checks for hiding and QTRY_VERIFY for
    // showing.
    void contentFollowsTheCollapseStateAfterTheWidthAnimation()
    {
        PanelHost host;
        int toggles = 0;
        auto *panel = new WebContentPanel(
            host.providers(), false, [&toggles] { ++toggles; }, &host.window());
        host.showPanel(panel);
        // Both pointers are fetched while the content is still hidden and used again once it is
        // visible, so the widgets have to exist from the start and survive the animation.
        auto *search = panel->findChild<QPushButton *>(QStringLiteral("webSourceSearchButton"));
        auto *hint = panel->findChild<QWidget *>(QStringLiteral("webContentEmptyHint"));
        // The frame comes at once, its content only when the page's animation is over.
        QVERIFY(!panel->contentVisible());
        QVERIFY(!shown(search));
        QVERIFY(!shown(hint));
        QTRY_VERIFY(panel->contentVisible());
        QVERIFY(shown(search));
        QVERIFY(shown(hint));

        QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("webPanelCollapseButton")),
                          Qt::LeftButton);
        QCOMPARE(toggles, 1);
        QVERIFY(!panel->isCollapsed()); // the page decides
        panel->setCollapsed(true);
        QVERIFY(!panel->contentVisible());
        auto *expand = panel->findChild<QToolButton *>(QStringLiteral("webPanelExpandButton"));
        QVERIFY(shown(expand));
        QCOMPARE(expand->toolTip(), QStringLiteral("웹 콘텐츠 패널 펼치기"));
        QVERIFY(!shown(search));
        QTest::mouseClick(expand, Qt::LeftButton);
        QCOMPARE(toggles, 2);
        panel->setCollapsed(false);
        // Tested directly after the call, before events run again: expanding must not show the
        // content at the start of the animation.
        QVERIFY(!panel->contentVisible());
        QTRY_VERIFY(panel->contentVisible());
    }

    // Covers a repeated address, an entry without address and a page that does not exist in a
    // single run, then checks that a second run with a known address does no work.
    void chosenResultsAreListedOnceAndEveryPageIsExtracted()
    {
        // Created before the site and kept to the end of the test, so it is in force during each
        // fetch from loopback.
        hl::test::PrivateAddressesAllowed local;
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/a"), hl::test::web_page_fixtures::articlePage());
        site.setPage(QStringLiteral("/b"), hl::test::web_page_fixtures::articlePage());
        const QString a = site.url(QStringLiteral("/a")).toString();
        const QString b = site.url(QStringLiteral("/b")).toString();
        // No page is set for this path, so fetching it fails.
        const QString missing = site.url(QStringLiteral("/missing")).toString();
        PanelHost host;
        auto *panel = new WebContentPanel(host.providers(), false, {}, &host.window());
        panel->setFixedWidth(320); // what the page gives it in a window 1600 wide
        host.showPanel(panel);

        addAndWait(*panel, {{QStringLiteral("A"), a, {}},
                            {QStringLiteral("No address"), {}, {}},
                            {QStringLiteral("B"), b, {}},
                            {QStringLiteral("A again"), a, {}},
                            {QStringLiteral("Gone"), missing, {}}});
        // Five results give three rows: the one without an address is dropped, and the repeated a
        // keeps its first place.
        QCOMPARE(listedUrls(*panel), (QStringList{a, b, missing}));
        // Both results with the address of A were extracted: the run does not learn from itself. The
        // page that failed stays listed without a page in the store.
        QCOMPARE(storedUrls(host), (QStringList{a, b, a}));
        QVERIFY(!panel->isExtracting());

        // A result already listed is not listed again; a page already in the store is not fetched.
        const qsizetype fetches = site.requests().size();
        addAndWait(*panel, {{QStringLiteral("B"), b, {}}});
        QCOMPARE(listedUrls(*panel), (QStringList{a, b, missing}));
        QCOMPARE(site.requests().size(), fetches);

        // The run above may end before the opening animation does; a picture taken earlier would
        // lack the content.
        QTRY_VERIFY(panel->contentVisible());
        const QString problem = hl::test::checkedScreenshot(
            *panel, QStringLiteral("chat_web_content_panel.png"), QStringLiteral("추가된 웹 콘텐츠"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A page that cannot be fetched is named to the user; the one that could be is in the store.
    void aPageThatCannotBeFetchedIsNamed()
    {
        hl::test::PrivateAddressesAllowed local;
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/a"), hl::test::web_page_fixtures::articlePage());
        const QString a = site.url(QStringLiteral("/a")).toString();
        const QString missing = site.url(QStringLiteral("/missing")).toString();
        PanelHost host;
        auto *panel = new WebContentPanel(host.providers(), false, {}, &host.window());
        host.showPanel(panel);

        addAndWait(*panel, {{QStringLiteral("A"), a, {}}, {QStringLiteral("Gone"), missing, {}}});
        QCOMPARE(storedUrls(host), QStringList{a});
        // Searched in the window, not in the panel. The bar does not exist before the first
        // message, so finding it already shows that something was said.
        auto *bar = host.window().findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(bar);
        // The helper that builds the text is used for the comparison as well; the check of the
        // ending makes sure, apart from its wording, that the address itself is named.
        QCOMPARE(bar->text(), hl::extractionFailureText({missing}));
        QVERIFY(bar->text().endsWith(missing));
    }

    // Deletion goes by address, not by entry: one ticked row for a removes both pages stored under
    // a, and leaves b alone in the list and in the store.
    void deletingTickedResultsRemovesTheirPages()
    {
        PanelHost host;
        auto *store = host.providers().notifier(hl::webContentProvider);
        auto *panel = new WebContentPanel(host.providers(), false, {}, &host.window());
        host.showPanel(panel);
        QTRY_VERIFY(panel->contentVisible());
        // Pages already in the store are not fetched again, so the list fills without the network.
        const QString a = QStringLiteral("https://a.example/");
        const QString b = QStringLiteral("https://b.example/");
        store->addWebContent({a, QStringLiteral("A"), QStringLiteral("text"), QStringLiteral("text")});
        store->addWebContent({b, QStringLiteral("B"), QStringLiteral("text"), QStringLiteral("text")});
        // Another panel of the app added the same page: it goes too.
        store->addWebContent(
            {a, QStringLiteral("A from a space"), QStringLiteral("text"), QStringLiteral("text")});
        addAndWait(*panel, {{QStringLiteral("A"), a, {}}, {QStringLiteral("B"), b, {}}});
        QCOMPARE(listedUrls(*panel), (QStringList{a, b}));

        // This pointer is used again after the rows were rebuilt, so the button must not be part
        // of a row. It is visible while at least one row is ticked.
        auto *remove = panel->findChild<QPushButton *>(QStringLiteral("webResultsDeleteButton"));
        QVERIFY(!shown(remove));
        QTRY_VERIFY(shown(itemOf(*panel, a)));
        // Searched without a name, so it takes the first check box inside the row.
        QTest::mouseClick(itemOf(*panel, a)->findChild<QCheckBox *>(), Qt::LeftButton);
        QTRY_VERIFY(shown(remove));
        QCOMPARE(remove->text(), QStringLiteral("삭제 (1)"));
        QTest::mouseClick(remove, Qt::LeftButton);
        // List, store and button are compared without waiting: the click has to finish the removal
        // before it returns. The tick goes with the row, which hides the button again.
        QCOMPARE(listedUrls(*panel), QStringList{b});
        QCOMPARE(storedUrls(host), QStringList{b});
        QVERIFY(!shown(remove));

        QTRY_VERIFY(shown(itemOf(*panel, b))); // the list was drawn anew
        QTest::mouseClick(itemOf(*panel, b)->findChild<QCheckBox *>(), Qt::LeftButton);
        QTRY_VERIFY(shown(remove));
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(panel->webResults().isEmpty());
        QVERIFY(shown(panel->findChild<QWidget *>(QStringLiteral("webContentEmptyHint"))));
    }

    // The panel follows the store in one direction: pages that are already there do not become
    // rows, but clearing the store takes the rows away.
    void anEmptiedStoreEmptiesTheList()
    {
        PanelHost host;
        auto *store = host.providers().notifier(hl::webContentProvider);
        store->addWebContent({QStringLiteral("https://a.example/"), QStringLiteral("A"), {}, {}});
        auto *panel = new WebContentPanel(host.providers(), false, {}, &host.window());
        host.showPanel(panel);
        // A new panel lists nothing of what the store already holds.
        QVERIFY(panel->webResults().isEmpty());
        addAndWait(*panel, {{QStringLiteral("A"), QStringLiteral("https://a.example/"), {}}});
        QCOMPARE(panel->webResults().size(), 1);
        // Ticked first, since an empty selection at the end would otherwise prove nothing.
        panel->setSelected(panel->webResults().first(), true);

        store->clearWebContents(); // the page switched modes
        QVERIFY(panel->webResults().isEmpty());
        QVERIFY(panel->selectedWebResults().isEmpty());
    }

    // An empty refusal means the address must be opened; otherwise it is the exact text expected
    // in the message bar.
    void theOpenButtonOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("refusal");
        QTest::addRow("web page") << "https://a.example/page"
                                  << "";
        QTest::addRow("local file") << "file:///etc/passwd"
                                    << "URL을 열 수 없습니다: file:///etc/passwd";
        QTest::addRow("script") << "javascript:alert(1)"
                                << "URL을 열 수 없습니다: javascript:alert(1)";
    }

    void theOpenButtonOpensOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, refusal);
        PanelHost host;
        hl::test::UrlRecorder desktop;
        auto *store = host.providers().notifier(hl::webContentProvider);
        // With the page in the store there is nothing to fetch for file or javascript addresses. A
        // failed extraction would put a message of its own in the bar and spoil the check for
        // refusals.
        store->addWebContent({url, QStringLiteral("Page"), {}, {}});
        auto *panel = new WebContentPanel(host.providers(), false, {}, &host.window());
        host.showPanel(panel);
        QTRY_VERIFY(panel->contentVisible());
        addAndWait(*panel, {{QStringLiteral("Page"), url, {}}});
        QTRY_VERIFY(shown(itemOf(*panel, url)));
        auto *open = itemOf(*panel, url)->findChild<QToolButton *>(QStringLiteral("webResultOpenButton"));
        QCOMPARE(open->toolTip(), QStringLiteral("웹브라우저에서 열기"));
        QTest::mouseClick(open, Qt::LeftButton);
        // Looked up after the click, because for a web address the expected result is that no bar
        // exists.
        const auto *bar = host.window().findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
        if (refusal.isEmpty()) {
            QCOMPARE(desktop.opened(), QList<QUrl>{QUrl(url)});
            QVERIFY(!bar);
        } else {
            QVERIFY(desktop.opened().isEmpty());
            QVERIFY(bar);
            QCOMPARE(bar->text(), refusal);
        }
    }
};

HL_REGISTER_TEST(WebContentPanelTest);

#include "tst_web_content_panel.moc"
