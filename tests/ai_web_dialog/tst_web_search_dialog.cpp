/*
 * Drives the web search dialog as a user would, with key presses and clicks, against a fake search
 * engine and a fake web site that are filled once for the whole run. Each test builds its own
 * dialog and finds its parts by object name, so renaming a widget breaks these tests. Searches and
 * page loads finish later than the click that starts them, so the tests that search wait for the
 * cards before they look further. The engine, the site and their request lists are shared, so a
 * test compares request counts with one it took itself and puts a changed status back.
 */
#include "features/ai/views/web_search_dialog.h"
#include "features/ai/views/web_search_result_card.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_duckduckgo_server.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/private_addresses_allowed.h"
#include "support/web_fakes/web_page_fixtures.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"
#include "web/search/duckduckgo_endpoint.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <memory>

using hl::WebSearchDialog;
using hl::WebSearchResultCard;
using hl::test::FakeSearchHit;

namespace {

QList<WebSearchResultCard *> cardsOf(const WebSearchDialog &dialog)
{
    // Callers index this list by hit order: 0 is "Slow bread", 1 "Gone page", 2 "Third" and 3 "Odd
    // link".
    return dialog.findChildren<WebSearchResultCard *>(QStringLiteral("resultCard"));
}

QString messageBarText(const QWidget &window)
{
    const auto *bar = window.findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
    // A dialog without a bar and a bar without text both read as empty, so a check for an empty
    // text passes in either case.
    return bar ? bar->text() : QString();
}

void search(WebSearchDialog &dialog, const QString &query)
{
    auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("searchBox"));
    box->setText(query);
    // The key only starts the search. The hits arrive through the event loop, so a caller has to
    // wait for the cards before it uses them.
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class WebSearchDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Cleared before the fakes start and before any dialog exists, so that proxy settings of
        // the machine running the tests are not in the environment when the requests are made.
        qunsetenv("PROXY_AUTH");
        qunsetenv("PROXY_ENDPOINT");
        m_engine = std::make_unique<hl::test::FakeDuckDuckGoServer>();
        m_site = std::make_unique<hl::test::FakeWebSite>();
        m_site->setPage(QStringLiteral("/article"), hl::test::web_page_fixtures::articlePage());
        // The engine has to be running by now, because its address comes from the server itself.
        // The dialogs are built from this same container.
        hl::test::providers().read(hl::web::duckDuckGoEndpointProvider)->setUrl(m_engine->url());
        // Each hit serves a different case: a page the site has, a path with no page set, an
        // address outside the fake site with an empty description, and an address that is not
        // http. The tests rely on this order and on there being four.
        m_engine->setHits(QStringLiteral("bread"),
                          {{QStringLiteral("Slow bread"), m_site->url(QStringLiteral("/article")).toString(),
                            QStringLiteral("Rises overnight")},
                           {QStringLiteral("Gone page"), m_site->url(QStringLiteral("/gone")).toString(),
                            QStringLiteral("Not there")},
                           {QStringLiteral("Third"), QStringLiteral("https://third.example/"), QString()},
                           {QStringLiteral("Odd link"), QStringLiteral("ftp://files.example/x"), QString()}});
    }

    void blankQueryDoesNothing()
    {
        WebSearchDialog dialog(hl::test::providers());
        dialog.show();
        search(dialog, QStringLiteral("bread"));
        QTRY_COMPARE(cardsOf(dialog).size(), 4);
        // The count doubles as the index of the next request: after one request it is 1, and the
        // next one to arrive sits at index 1.
        const qsizetype asked = m_engine->requests().size();
        search(dialog, QStringLiteral("   "));
        // This only shows that the cards were not cleared at once. That no request went out is
        // shown below, by what the engine hears next.
        QCOMPARE(cardsOf(dialog).size(), 4);
        // Searched next, a real query is the next thing the engine hears.
        search(dialog, QStringLiteral("bread"));
        QTRY_VERIFY(m_engine->requests().size() > asked);
        // Had the blank query been sent, its form would stand at this index and would not start
        // with the word searched for.
        const QByteArray form = m_engine->requests().at(asked).body;
        QVERIFY2(form.startsWith("q=bread"), form.constData());
        QTRY_COMPARE(cardsOf(dialog).size(), 4);
    }

    void ticksComeBackInTickingOrder()
    {
        WebSearchDialog dialog(hl::test::providers());
        dialog.show();
        search(dialog, QStringLiteral("bread"));
        QTRY_COMPARE(cardsOf(dialog).size(), 4);
        auto *select = dialog.findChild<QPushButton *>(QStringLiteral("selectButton"));
        QVERIFY(select->isHidden());

        const auto tick = [&dialog](int index) {
            cardsOf(dialog)[index]->findChild<QCheckBox *>(QStringLiteral("resultCheck"))->click();
        };
        // The ticking order is Third, Slow bread, Gone page. Taking Slow bread out leaves Third,
        // Gone page, the reverse of their order on screen, so a selection sorted by position would
        // fail below.
        tick(2);
        tick(0);
        tick(1);
        QCOMPARE(select->text(), QStringLiteral("선택 (3)"));
        tick(0); // untick
        QCOMPARE(select->text(), QStringLiteral("선택 (2)"));
        QVERIFY(select->isVisible());

        // The spy has to be in place before the click, because the signal is expected during the
        // click and is counted right after it, without waiting.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        select->click();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(dialog.selectedResults().size(), 2);
        QCOMPARE(dialog.selectedResults()[0].title, QStringLiteral("Third"));
        QCOMPARE(dialog.selectedResults()[1].title, QStringLiteral("Gone page"));
    }

    void previewOpensTogglesAndCloses()
    {
        WebSearchDialog dialog(hl::test::providers());
        dialog.show();
        search(dialog, QStringLiteral("bread"));
        QTRY_COMPARE(cardsOf(dialog).size(), 4);
        // Ticked before the preview opens, so the last check can tell that opening and closing the
        // pane leaves the selection alone.
        cardsOf(dialog)[0]->findChild<QCheckBox *>(QStringLiteral("resultCheck"))->click();
        QTest::mouseClick(cardsOf(dialog)[0], Qt::LeftButton);

        auto *pane = dialog.findChild<QWidget *>(QStringLiteral("previewPane"));
        // This title comes from the page and differs from the hit's own "Slow bread", so a match
        // means the page was fetched and read.
        QTRY_COMPARE(dialog.findChild<QLabel *>(QStringLiteral("previewTitle"))->text(),
                     QStringLiteral("How to bake slow bread"));
        // The width is waited for, not read once, as the pane need not have its full size when the
        // title appears. Multiplying before dividing keeps the integer result right: a screen 1920
        // wide gives 7680 / 10 = 768.
        QTRY_COMPARE(pane->width(), dialog.window()->screen()->availableSize().width() * 4 / 10);
        auto *markdown = dialog.findChild<QTextBrowser *>(QStringLiteral("previewMarkdown"));
        QVERIFY(markdown->isVisible());
        QVERIFY(markdown->toPlainText().contains(QStringLiteral("What you need")));

        dialog.findChild<QPushButton *>(QStringLiteral("textToggle"))->click();
        auto *text = dialog.findChild<QTextBrowser *>(QStringLiteral("previewText"));
        QVERIFY(text->isVisible());
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("How to bake slow bread\nSlow bread rises")));

        dialog.findChild<QToolButton *>(QStringLiteral("previewClose"))->click();
        // A closed pane stays in the dialog with no width, so the pointer found earlier is still
        // good here.
        QTRY_COMPARE(pane->width(), 0);
        QCOMPARE(cardsOf(dialog).size(), 4);
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("selectButton"))->text(),
                 QStringLiteral("선택 (1)"));
    }

    void failedPreviewMarksTheHitUntilTheNextSearch()
    {
        WebSearchDialog dialog(hl::test::providers());
        dialog.show();
        search(dialog, QStringLiteral("bread"));
        QTRY_COMPARE(cardsOf(dialog).size(), 4);
        QTest::mouseClick(cardsOf(dialog)[1], Qt::LeftButton);
        // The size is tested first because the condition is polled: the index is read only when
        // all four cards are there.
        QTRY_VERIFY(cardsOf(dialog).size() == 4 && cardsOf(dialog)[1]->isFailed());

        WebSearchResultCard *failed = cardsOf(dialog)[1];
        QCOMPARE(failed->findChild<QLabel *>(QStringLiteral("failedChip"))->text(),
                 QStringLiteral("내용 추출 실패"));
        QVERIFY(!failed->findChild<QCheckBox *>());
        QVERIFY(failed->findChild<QLabel *>(QStringLiteral("resultTitle"))->font().strikeOut());
        // Taken after the failed fetch, so that one is already counted. If the click on the failed
        // card fetched again, the count below would be off by one and the path at this index would
        // be "/gone".
        const qsizetype fetches = m_site->requests().size();
        QTest::mouseClick(failed, Qt::LeftButton);
        // Opened next, a page that loads is the next thing the site hears of.
        QTest::mouseClick(cardsOf(dialog)[0], Qt::LeftButton);
        QTRY_COMPARE(dialog.findChild<QLabel *>(QStringLiteral("previewTitle"))->text(),
                     QStringLiteral("How to bake slow bread"));
        QCOMPARE(m_site->requests().size(), fetches + 1);
        QCOMPARE(m_site->requests().at(fetches).path, QStringLiteral("/article"));
        QVERIFY(messageBarText(dialog).isEmpty());

        search(dialog, QStringLiteral("bread"));
        // The old card 1 is marked as failed, so this cannot pass on the cards of the previous
        // search; it needs the new ones.
        QTRY_VERIFY(cardsOf(dialog).size() == 4 && !cardsOf(dialog)[1]->isFailed());
    }

    void failedSearchShowsARedBar()
    {
        WebSearchDialog dialog(hl::test::providers());
        dialog.show();
        m_engine->setStatus(500);
        search(dialog, QStringLiteral("bread"));
        QTRY_COMPARE(
            messageBarText(dialog),
            QStringLiteral("검색 실패: WebSearchException: 웹 검색 실패: DuckDuckGo answered HTTP 500"));
        // Put back ahead of the remaining checks: a failing check returns from the function at
        // once, and the other tests search the same engine.
        m_engine->setStatus(200);
        QCOMPARE(dialog.findChild<hl::MessageBar *>(QStringLiteral("messageBar"))->colour(),
                 hl::theme::messageRed);
        QVERIFY(cardsOf(dialog).isEmpty());
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("searchHint"))->isVisible());
    }

    void onlyWebAddressesAreOpened()
    {
        WebSearchDialog dialog(hl::test::providers());
        dialog.show();
        search(dialog, QStringLiteral("bread"));
        QTRY_COMPARE(cardsOf(dialog).size(), 4);
        cardsOf(dialog)[3]->findChild<QToolButton *>(QStringLiteral("openInBrowser"))->click();
        // Compared without waiting, so the refusal has to be reported within the click itself.
        QCOMPARE(messageBarText(dialog), QStringLiteral("URL을 열 수 없습니다: ftp://files.example/x"));
    }

    void closeButtonRejects()
    {
        WebSearchDialog dialog(hl::test::providers());
        dialog.show();
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.findChild<QToolButton *>(QStringLiteral("dialogClose"))->click();
        QCOMPARE(rejected.size(), 1);
        QVERIFY(dialog.selectedResults().isEmpty());
    }

private:
    // Held by pointer because the servers are made in initTestCase and not together with the test
    // object. They then last for all the tests.
    std::unique_ptr<hl::test::FakeDuckDuckGoServer> m_engine;
    std::unique_ptr<hl::test::FakeWebSite> m_site;
    // The fakes serve on this computer, where pages are otherwise never fetched from.
    hl::test::PrivateAddressesAllowed m_privateAddressesAllowed;
};

HL_REGISTER_TEST(WebSearchDialogTest);
#include "tst_web_search_dialog.moc"
