/*
 * Checks which web sources of an answer become cards, under which section headings they stand, and
 * which addresses a click hands to the desktop. Each test fills a ChatResponse, gives it to a
 * panel in the PanelHost window, shows the panel and reads it back through object names and the
 * url property of a card. Those names and that property are therefore a contract between the panel
 * and these tests. The slots ending in _data fill the rows which the slot of the same name
 * fetches.
 */
#include "features/chat/views/url_references_panel.h"
#include "panel_host.h"
#include "support/console_capture.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "url_recorder.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using hl::ChatResponse;
using hl::UrlInfo;
using hl::UrlReferencesPanel;
using hl::test::PanelHost;

namespace {

// Keeps the order in which findChildren walks the panel, which the tests compare as the order of
// drawing. Visibility is not looked at, so a hidden label of this name would count too.
QStringList shownTexts(const QWidget &panel, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : panel.findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

// Goes by the address stored on the card, not by any text in it. It returns null when no card
// matches, and the caller hands the result straight to a mouse click, so the rows there need a
// title and an address that get a card.
QWidget *cardOf(const QWidget &panel, const QString &url)
{
    for (QWidget *card : panel.findChildren<QWidget *>(QStringLiteral("panelCard"))) {
        if (card->property("url").toString() == url)
            return card;
    }
    return nullptr;
}

// Fills UrlInfo by position: the order title, url, snippet has to follow the order of its fields,
// and a swap of title and snippet would still compile.
UrlInfo source(const QString &title, const QString &url, const QString &snippet = {})
{
    return UrlInfo{title, url, snippet};
}

} // namespace

// The web sources of an answer.
class UrlReferencesPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A source needs both a title and an address to get a card. The word Error counts as missing
    // text: as a title, in either spelling below, it drops the whole card, while as a snippet it
    // drops just the snippet line.
    void whichSourcesAreDrawn_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("snippetShown");
        const QString url = QStringLiteral("https://news.example.org/a");
        QTest::addRow("whole source") << "서울 날씨" << url << "맑음" << true << true;
        QTest::addRow("empty snippet") << "서울 날씨" << url << "" << true << false;
        QTest::addRow("snippet says Error") << "서울 날씨" << url << "Error" << true << false;
        QTest::addRow("title Error") << "Error" << url << "맑음" << false << false;
        QTest::addRow("title ERROR") << "ERROR" << url << "맑음" << false << false;
        QTest::addRow("empty title") << "" << url << "맑음" << false << false;
        QTest::addRow("empty url") << "서울 날씨"
                                   << ""
                                   << "맑음" << false << false;
    }

    void whichSourcesAreDrawn()
    {
        QFETCH(QString, title);
        QFETCH(QString, url);
        QFETCH(QString, snippet);
        QFETCH(bool, card);
        QFETCH(bool, snippetShown);
        PanelHost host;
        ChatResponse data;
        data.searchResultUrls = {source(title, url, snippet)};
        auto *panel = new UrlReferencesPanel(data, {}, &host.window());
        host.showPanel(panel);
        // Compares whole lists, so a dropped source must leave no title label at all. A label with
        // empty text would give a list of one empty string and fail, and the same holds for the
        // snippet below.
        QCOMPARE(shownTexts(*panel, QStringLiteral("urlTitle")), card ? QStringList{title} : QStringList());
        QCOMPARE(shownTexts(*panel, QStringLiteral("urlSnippet")),
                 snippetShown ? QStringList{snippet} : QStringList());
    }

    // A heading is expected just for a list that has entries, with the cited sources ahead of the
    // search results.
    void sectionsFollowTheLists_data()
    {
        QTest::addColumn<int>("cited");
        QTest::addColumn<int>("results");
        QTest::addColumn<QStringList>("sections");
        QTest::addRow("both") << 2 << 3 << QStringList{"인용된 출처", "검색 결과"};
        QTest::addRow("cited only") << 1 << 0 << QStringList{"인용된 출처"};
        QTest::addRow("results only") << 0 << 2 << QStringList{"검색 결과"};
        QTest::addRow("neither") << 0 << 0 << QStringList();
    }

    void sectionsFollowTheLists()
    {
        QFETCH(int, cited);
        QFETCH(int, results);
        QFETCH(QStringList, sections);
        PanelHost host;
        ChatResponse data;
        QStringList titles;
        // The expected titles are gathered in drawing order, cited ones first: 2 cited and 3
        // results give 인용 0, 인용 1, 결과 0, 결과 1, 결과 2.
        for (int i = 0; i < cited; ++i) {
            data.referencedUrls.append(source(QStringLiteral("인용 %1").arg(i),
                                              QStringLiteral("https://c.example/%1").arg(i),
                                              QStringLiteral("인용된 문서의 요약 %1").arg(i)));
            titles << data.referencedUrls.last().title;
        }
        for (int i = 0; i < results; ++i) {
            data.searchResultUrls.append(
                source(QStringLiteral("결과 %1").arg(i), QStringLiteral("https://r.example/%1").arg(i),
                       QStringLiteral("검색 결과 요약 문장이 길게 이어집니다 %1").arg(i)));
            titles << data.searchResultUrls.last().title;
        }
        int closes = 0;
        auto *panel = new UrlReferencesPanel(
            data, [&closes] { ++closes; }, &host.window());
        host.showPanel(panel);
        QCOMPARE(panel->width(), UrlReferencesPanel::panelWidth);
        QCOMPARE(shownTexts(*panel, QStringLiteral("urlSectionTitle")), sections);
        QCOMPARE(shownTexts(*panel, QStringLiteral("urlTitle")), titles);
        // One row takes the picture, the one that shows both sections; the file name is fixed, so
        // further rows would write to the same name. An empty string from the helper means there
        // was no problem.
        if (cited && results) {
            const QString problem = hl::test::checkedScreenshot(
                *panel, QStringLiteral("chat_url_references_panel.png"), QStringLiteral("참고문헌"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("panelCloseButton")),
                          Qt::LeftButton);
        // Exactly one call: showing the panel must not trigger the callback, and one click must
        // not trigger it twice.
        QCOMPARE(closes, 1);
    }

    void onlyWebAndMailAddressesOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::addRow("https") << "https://news.example.org/a?b=1" << true;
        QTest::addRow("http") << "http://news.example.org/a" << true;
        QTest::addRow("mailto") << "mailto:editor@example.org" << true;
        QTest::addRow("local file") << "file:///etc/passwd" << false;
        QTest::addRow("script") << "javascript:alert(1)" << false;
        QTest::addRow("file share") << "smb://server/share" << false;
        QTest::addRow("no scheme") << "news.example.org/a" << false;
    }

    void onlyWebAndMailAddressesOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        PanelHost host;
        // Has to exist before the click. It also takes over file, javascript and smb, so a refused
        // address that got through would appear in opened() instead of reaching the desktop.
        hl::test::UrlRecorder desktop;
        ChatResponse data;
        data.referencedUrls = {source(QStringLiteral("출처"), url)};
        auto *panel = new UrlReferencesPanel(data, {}, &host.window());
        host.showPanel(panel);
        // Created right before the click, so the console lines examined below belong to the click
        // and not to building the panel.
        hl::test::ConsoleCapture console;
        QTest::mouseClick(cardOf(*panel, url), Qt::LeftButton);
        QCOMPARE(desktop.opened(), opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
        // Each row demands either the opened address or this message, so an address that is
        // refused silently fails as well.
        const bool refused = console.lines().contains(u"Error launching URL: Could not launch " + url);
        QCOMPARE(refused, !opened);
    }
};

HL_REGISTER_TEST(UrlReferencesPanelTest);

#include "tst_url_references_panel.moc"
