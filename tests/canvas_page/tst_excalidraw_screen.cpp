#include "support/drawing/drawing_page_fixture.h"

#include "features/canvas/repo/canvas_repository.h"
#include "features/canvas/views/drawing_scene.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <QCoroNetworkReply>

#include <memory>

#include <csignal>
#include <sys/types.h>

using hl::test::DrawingScreenHost;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// Two shapes added through the drawing app's own API, as a script of the page.
const QString addTwoShapes = QStringLiteral(R"JS((() => {
  const elements = ExcalidrawLib.convertToExcalidrawElements([
    { type: "rectangle", id: "rect-1", x: 40, y: 40, width: 220, height: 140, backgroundColor: "#a5d8ff" },
    { type: "ellipse", id: "ellipse-1", x: 320, y: 80, width: 160, height: 160, backgroundColor: "#ffc9c9" },
  ], { regenerateIds: false });
  ExcalidrawApp.updateScene({ elements });
  return elements.length;
})())JS");

const QString shownIds =
    QStringLiteral("ExcalidrawApp.getSceneElements().map((element) => element.id).sort().join(',')");

// Helpers of the scripts below: waiting (by polling) for what `find` gives, a click, whether an
// element shows.
const QString pageHelpers = QStringLiteral(R"JS(
  const until = (find) => new Promise((resolve, reject) => {
    let tries = 0;
    const look = () => {
      const found = find();
      if (found) return resolve(found);
      if (++tries > 500) return reject(new Error("not shown"));
      setTimeout(look, 20);
    };
    look();
  });
  const click = (selector) => document.querySelector(selector).click();
  const seen = (element) => element.getClientRects().length > 0;)JS");

// Opens something by the steps in %1, then gives how many of %2 show, the outside addresses linked
// from what shows, and the entries offering to publish.
const QString lookInto = QStringLiteral("(async () => {") + pageHelpers + QStringLiteral(R"JS(
  await (async () => { %1 })();
  return {
    opened: Array.from(document.querySelectorAll('%2')).filter(seen).length,
    links: Array.from(document.querySelectorAll("a[href]")).filter(seen)
      .map((link) => new URL(link.href, location.href))
      .filter((address) => address.origin !== location.origin).map((address) => address.href),
    publish: Array.from(document.querySelectorAll(".dropdown-menu-item")).filter(seen)
      .filter((entry) => /게시|publish/i.test(entry.textContent)).length,
  };
})())JS");

// Closes every dialog, menu and sidebar and empties the library; gives 0 once none shows, or the
// classes of those still showing.
const QString closeEverything = QStringLiteral("(async () => {") + pageHelpers + QStringLiteral(R"JS(
  ExcalidrawApp.updateScene({ appState: {
    openDialog: null, openSidebar: null, openMenu: null, openPopup: null, errorMessage: null } });
  await ExcalidrawApp.updateLibrary({ libraryItems: [] });
  const open = () => Array.from(document.querySelectorAll(
    ".Dialog, .HelpDialog, .ttd-dialog, .layer-ui__library, .dropdown-menu, .library-menu")).filter(seen);
  await until(() => open().length === 0).catch(() => {});
  return open().length === 0 ? 0 : open().map((element) => element.className);
})())JS");

QString twoShapeScene()
{
    return QStringLiteral(
        R"({"type":"excalidraw","version":2,"source":"https://excalidraw.com","elements":[)"
        R"({"id":"a","type":"rectangle","x":0,"y":0,"width":50,"height":50,"isDeleted":false},)"
        R"({"id":"b","type":"ellipse","x":80,"y":0,"width":50,"height":50,"isDeleted":false}],)"
        R"("appState":{"viewBackgroundColor":"#ffffff"},"files":{}})");
}

QByteArray fetch(const QUrl &url, const QByteArray &method, int *status)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.sendCustomRequest(QNetworkRequest(url), method);
    hl::test::waitFor([](QNetworkReply *r) -> QCoro::Task<void> {
        co_await r;
    }(reply));
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

// The drawing screen with the real page in an offscreen web view, saving into the local backend.
class ExcalidrawScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        m_alice = std::make_unique<SignedInUser>(QStringLiteral("alice@example.com"));
    }

    void cleanup() { m_alice.reset(); }

    void shapesDrawnAreSavedAndComeBackOnReopening()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("회의 스케치"), QString());
        const QString id = *canvas->id;
        {
            DrawingScreenHost host(*m_alice, canvas);
            QVERIFY(host.waitUntilLoaded());
            QVERIFY(host.screen().isStoredSceneShown());
            QCOMPARE(host.screen().statusMessage(), std::nullopt);
            QCOMPARE(host.evaluate(addTwoShapes).toInt(), 2);
            // The change waits out its second, then the host saves the row.
            QTRY_VERIFY_WITH_TIMEOUT(hl::drawing_scene::elementCount(hl::test::storedContent(id)) == 2,
                                     30000);
            const QJsonObject saved = QJsonDocument::fromJson(hl::test::storedContent(id).toUtf8()).object();
            QCOMPARE(saved.value(QStringLiteral("type")).toString(), QStringLiteral("excalidraw"));
            QCOMPARE(saved.value(QStringLiteral("version")).toInt(), 2);
            QVERIFY(saved.value(QStringLiteral("appState")).isObject());
            QVERIFY(saved.value(QStringLiteral("files")).isObject());

            QVERIFY(hl::test::waitFor(host.screen().saveCurrentDiagram()));
            QTRY_VERIFY_WITH_TIMEOUT(!host.screen().statusMessage(), 30000);
            const QString problem = hl::test::checkedScreenshot(
                host.screen(), QStringLiteral("excalidraw_screen.png"), QStringLiteral("회의 스케치"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }

        const QList<hl::CanvasModel> rows = hl::test::waitFor(
            m_alice->providers().read(hl::canvasRepositoryProvider)->fetchMyCanvases(m_alice->userId()));
        QCOMPARE(rows.size(), 1);
        DrawingScreenHost reopened(*m_alice, std::make_shared<hl::CanvasModel>(rows.first()));
        QVERIFY(reopened.waitUntilLoaded());
        QVERIFY(reopened.screen().isStoredSceneShown());
        QCOMPARE(reopened.evaluate(shownIds).toString(), QStringLiteral("ellipse-1,rect-1"));
    }

    // The page's own menu offers the drawing's actions and no link out of the product.
    void theMenuHasNoLinksOut()
    {
        DrawingScreenHost host(*m_alice, hl::test::storedCanvas(*m_alice, QStringLiteral("메뉴"), QString()));
        QVERIFY(host.waitUntilLoaded());
        const QString opened = host.evaluateAsync(QStringLiteral(R"JS(new Promise((resolve) => {
  document.querySelector(".main-menu-trigger").click();
  const look = () => {
    const menu = document.querySelector(".dropdown-menu");
    if (!menu) return setTimeout(look, 20);
    resolve({ items: menu.querySelectorAll(".dropdown-menu-item").length,
              links: Array.from(menu.querySelectorAll("a[href]")).map((link) => link.href) });
  };
  look();
}))JS"));
        const QJsonObject menu = QJsonDocument::fromJson(opened.toUtf8()).object();
        QVERIFY2(menu.value(QStringLiteral("items")).toInt() >= 5, qPrintable(opened));
        QVERIFY2(menu.value(QStringLiteral("links")).toArray().isEmpty(), qPrintable(opened));
    }

    // Help (from its button and from the menu), the library sidebar (empty, and with an item chosen
    // and its menu open), the text-to-diagram dialog and the error dialog show no link to an outside
    // address, and no way to publish to one. One page shows them all in turn (a page load is most of
    // each look); between two, the page closes everything and shows nothing open.
    void dialogsAndLibraryHaveNoLinksOut()
    {
        struct Look
        {
            const char *name;
            QString open;
            QString shownWhenOpen;
        };
        const Look looks[] = {
            {"help from its button", QStringLiteral(R"JS(
  click(".help-icon");
  return until(() => document.querySelector(".HelpDialog"));)JS"),
             QStringLiteral(".HelpDialog")},
            {"help from the menu", QStringLiteral(R"JS(
  click(".main-menu-trigger");
  await until(() => document.querySelector('[data-testid="help-menu-item"]'));
  click('[data-testid="help-menu-item"]');
  return until(() => document.querySelector(".HelpDialog"));)JS"),
             QStringLiteral(".HelpDialog")},
            {"empty library", QStringLiteral(R"JS(
  click(".default-sidebar-trigger");
  return until(() => document.querySelector(".layer-ui__library .library-menu-control-buttons"));)JS"),
             QStringLiteral(".library-menu-items__no-items")},
            {"library with an item chosen", QStringLiteral(R"JS(
  const elements = ExcalidrawLib.convertToExcalidrawElements(
    [{ type: "rectangle", x: 0, y: 0, width: 80, height: 60 }]);
  await ExcalidrawApp.updateLibrary({
    libraryItems: [{ id: "item-1", status: "unpublished", elements, created: Date.now() }],
    openLibraryMenu: true });
  const item = await until(() => document.querySelector(".layer-ui__library .library-unit__dragger"));
  item.dispatchEvent(new MouseEvent("click", { bubbles: true, shiftKey: true }));
  await until(() => document.querySelector(".library-unit--selected"));
  click(".library-menu-dropdown-container .dropdown-menu-button");
  return until(() => document.querySelector(".library-menu"));)JS"),
             QStringLiteral(".library-menu .dropdown-menu-item")},
            {"text-to-diagram from the extra tools", QStringLiteral(R"JS(
  click(".App-toolbar__extra-tools-trigger");
  const entries = await until(() => {
    const found = document.querySelectorAll(".App-toolbar__extra-tools-dropdown .dropdown-menu-item");
    return found.length ? found : null;
  });
  Array.from(entries).find((entry) => /mermaid/i.test(entry.textContent)).click();
  return until(() => document.querySelector(".ttd-dialog .ttd-dialog-desc a"));)JS"),
             QStringLiteral(".ttd-dialog-desc a")},
            // What the component's error dialog shows when it cannot go on, with its links to reports and
            // help outside: an element of the same shape as its own, put where it puts that one. (The
            // address is joined because moc reads two slashes inside these strings as a comment.)
            {"error dialog", QStringLiteral(R"JS(
  const element = (type, props) =>
    ({ $$typeof: Symbol.for("react.element"), type, key: null, ref: null, props, _owner: null });
  const tracker = ["https:", "", "example.com", "issues", "new"].join("/");
  ExcalidrawApp.updateScene({ appState: { errorMessage: element("p", { children: [
    "Report it ", element("a", { href: tracker, children: "here" }), "." ] }) } });
  return until(() => document.querySelector(".Dialog p a"));)JS"),
             QStringLiteral(".Dialog p a")},
        };
        DrawingScreenHost host(*m_alice,
                               hl::test::storedCanvas(*m_alice, QStringLiteral("도움말"), QString()));
        QVERIFY(host.waitUntilLoaded());
        for (const Look &look : looks) {
            const QString left = host.evaluateAsync(closeEverything);
            QVERIFY2(
                left == QStringLiteral("0"),
                qPrintable(QStringLiteral("before %1, still open: %2").arg(QLatin1String(look.name), left)));
            const QString found = host.evaluateAsync(lookInto.arg(look.open, look.shownWhenOpen));
            const QString said = QLatin1String(look.name) + QStringLiteral(": ") + found;
            const QJsonObject shown = QJsonDocument::fromJson(found.toUtf8()).object();
            QVERIFY2(shown.value(QStringLiteral("opened")).toInt() > 0, qPrintable(said));
            QVERIFY2(shown.value(QStringLiteral("links")).toArray().isEmpty(), qPrintable(said));
            QVERIFY2(shown.value(QStringLiteral("publish")).toInt() == 0, qPrintable(said));
        }
    }

    // Every entry of the page's menu speaks Korean, "Find on canvas" too, and so does the search it
    // opens.
    void theMenuSpeaksKorean()
    {
        DrawingScreenHost host(*m_alice, hl::test::storedCanvas(*m_alice, QStringLiteral("메뉴"), QString()));
        QVERIFY(host.waitUntilLoaded());
        const QString found =
            host.evaluateAsync(QStringLiteral("(async () => {") + pageHelpers + QStringLiteral(R"JS(
  click(".main-menu-trigger");
  const search = await until(() => document.querySelector('[data-testid="search-menu-button"]'));
  const entries = Array.from(document.querySelectorAll(".dropdown-menu .dropdown-menu-item__text"))
    .map((entry) => entry.textContent);
  const title = search.textContent;
  search.click();
  const field = await until(() => document.querySelector(".layer-ui__search input"));
  return { entries, title, placeholder: field.placeholder };
})())JS"));
        const QJsonObject shown = QJsonDocument::fromJson(found.toUtf8()).object();
        const QJsonArray entries = shown.value(QStringLiteral("entries")).toArray();
        QVERIFY2(entries.size() >= 5, qPrintable(found));
        static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
        for (const QJsonValue &entry : entries)
            QVERIFY2(!entry.toString().contains(latinWord), qPrintable(found));
        QVERIFY2(
            shown.value(QStringLiteral("title")).toString().startsWith(QStringLiteral("캔버스에서 검색")),
            qPrintable(found));
        QCOMPARE(shown.value(QStringLiteral("placeholder")).toString(),
                 QStringLiteral("캔버스에서 텍스트 검색..."));
    }

    // The library's ⋮ menu opens whole inside the sidebar, whether it stands alone under the empty
    // library's words or in the heading of a library with items; the empty library sends the user only
    // where the page leads (its menu's 열기, for a library file).
    void theLibraryMenuOpensInsideTheSidebar_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("empty library") << 0;
        QTest::newRow("library with an item") << 1;
    }

    void theLibraryMenuOpensInsideTheSidebar()
    {
        QFETCH(int, items);
        DrawingScreenHost host(*m_alice,
                               hl::test::storedCanvas(*m_alice, QStringLiteral("라이브러리"), QString()));
        QVERIFY(host.waitUntilLoaded());
        const QString found = host.evaluateAsync(QStringLiteral("(async () => {") + pageHelpers +
                                                 QStringLiteral(R"JS(
  const count = %1;
  const elements = ExcalidrawLib.convertToExcalidrawElements(
    [{ type: "rectangle", x: 0, y: 0, width: 80, height: 60 }]);
  await ExcalidrawApp.updateLibrary({ libraryItems: count ? [
    { id: "item-1", status: "unpublished", elements, created: Date.now() }] : [] });
  click(".default-sidebar-trigger");
  const button = await until(() => {
    const found = document.querySelector(".layer-ui__library .dropdown-menu-button");
    return found && (count ? document.querySelector(".library-unit") : true) ? found : null;
  });
  button.click();
  const menu = await until(() => document.querySelector(".library-menu .dropdown-menu-container"));
  const box = menu.getBoundingClientRect();
  const sidebar = document.querySelector(".sidebar").getBoundingClientRect();
  const hint = document.querySelector(".library-menu-items__no-items__hint");
  return {
    inside: box.left >= sidebar.left && box.right <= sidebar.right && box.top >= sidebar.top &&
            box.bottom <= sidebar.bottom && box.width > 0,
    menu: [box.left, box.right], sidebar: [sidebar.left, sidebar.right],
    entries: Array.from(menu.querySelectorAll(".dropdown-menu-item")).map((entry) => entry.textContent),
    hint: hint ? hint.textContent : null,
    browse: Array.from(document.querySelectorAll(".library-menu-browse-button")).filter(seen).length,
  };
})())JS")
                                                     .arg(items));
        const QJsonObject shown = QJsonDocument::fromJson(found.toUtf8()).object();
        QVERIFY2(shown.value(QStringLiteral("inside")).toBool(), qPrintable(found));
        QVERIFY2(shown.value(QStringLiteral("entries")).toArray().contains(QStringLiteral("열기")),
                 qPrintable(found));
        QCOMPARE(shown.value(QStringLiteral("browse")).toInt(), 0);
        if (items == 0) {
            // It names the menu's entry that is there, and no public repository to install from.
            const QString hint = shown.value(QStringLiteral("hint")).toString();
            QVERIFY2(hint.contains(QStringLiteral("'열기'")), qPrintable(found));
            QVERIFY2(!hint.contains(QStringLiteral("저장소")), qPrintable(found));
        }
    }

    // The words whose links out the page took away read as the text around them, also under the
    // pointer (moved there as a mouse moves): no underline, no colour or weight of a link.
    void disarmedWordsReadAsPlainText()
    {
        DrawingScreenHost host(*m_alice,
                               hl::test::storedCanvas(*m_alice, QStringLiteral("머메이드"), QString()));
        QVERIFY(host.waitUntilLoaded());
        const QString opened =
            host.evaluateAsync(QStringLiteral("(async () => {") + pageHelpers + QStringLiteral(R"JS(
  click(".App-toolbar__extra-tools-trigger");
  const entries = await until(() => {
    const found = document.querySelectorAll(".App-toolbar__extra-tools-dropdown .dropdown-menu-item");
    return found.length ? found : null;
  });
  Array.from(entries).find((entry) => /mermaid/i.test(entry.textContent)).click();
  const word = await until(() => document.querySelector(".ttd-dialog-desc a.hearthloom-link-out"));
  await new Promise((resolve) => setTimeout(resolve, 300));
  const box = word.getBoundingClientRect();
  return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
})())JS"));
        const QJsonArray point = QJsonDocument::fromJson(opened.toUtf8()).array();
        QVERIFY2(point.size() == 2, qPrintable(opened));
        QWidget *surface = host.screen().webView()->focusProxy();
        QVERIFY(surface);
        const QPoint at =
            surface->mapFrom(host.screen().webView(), QPoint(point.at(0).toInt(), point.at(1).toInt()));
        // The pointer comes in from beside the word and stops over it.
        for (const QPoint &point : {at - QPoint(40, 40), at}) {
            QMouseEvent move(QEvent::MouseMove, point, surface->mapToGlobal(point), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &move);
        }
        const QString hovered = QStringLiteral(
            "(() => { const word = document.querySelector('.ttd-dialog-desc a.hearthloom-link-out'); "
            "return !!word && word.matches(':hover'); })()");
        QTRY_VERIFY_WITH_TIMEOUT(host.evaluate(hovered).toBool(), 10000);
        const QString looks = host.evaluateAsync(QStringLiteral(R"JS((() => {
  const word = document.querySelector(".ttd-dialog-desc a.hearthloom-link-out");
  const style = getComputedStyle(word);
  const around = getComputedStyle(word.parentElement);
  return { decoration: style.textDecorationLine, sameColour: style.color === around.color,
           sameWeight: style.fontWeight === around.fontWeight, cursor: style.cursor };
})())JS"));
        const QJsonObject style = QJsonDocument::fromJson(looks.toUtf8()).object();
        QCOMPARE(style.value(QStringLiteral("decoration")).toString(), QStringLiteral("none"));
        QVERIFY2(style.value(QStringLiteral("sameColour")).toBool(), qPrintable(looks));
        QVERIFY2(style.value(QStringLiteral("sameWeight")).toBool(), qPrintable(looks));
        QVERIFY2(style.value(QStringLiteral("cursor")).toString() != QStringLiteral("pointer"),
                 qPrintable(looks));
    }

    // A new drawing opens blank without a word; a stored row whose drawing is missing says so.
    void saysOnlyWhenAStoredDrawingIsMissing_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("status");
        const QString missing = QStringLiteral("저장된 데이터를 찾을 수 없습니다. 새로고침을 시도해주세요.");
        QTest::newRow("new drawing") << QString() << QString();
        QTest::newRow("stored drawing") << twoShapeScene() << QString();
        QTest::newRow("stored drawing the user cleared")
            << QStringLiteral(R"({"type":"excalidraw","version":2,"elements":[],"appState":{},"files":{}})")
            << QString();
        QTest::newRow("stored row without its drawing")
            << QStringLiteral(R"({"type":"excalidraw","version":2,"appState":{"theme":"dark"}})") << missing;
        QTest::newRow("stored row with a null drawing") << QStringLiteral(R"({"elements":null})") << missing;
    }

    void saysOnlyWhenAStoredDrawingIsMissing()
    {
        QFETCH(QString, content);
        QFETCH(QString, status);
        DrawingScreenHost host(*m_alice,
                               hl::test::storedCanvas(*m_alice, QStringLiteral("새 그림"), content));
        QVERIFY(host.waitUntilLoaded());
        QVERIFY(host.screen().isStoredSceneShown());
        QCOMPARE(host.screen().statusMessage().value_or(QString()), status);
    }

    // What the page may put in place of a stored drawing: never its own empty start, nor anything
    // while the stored scene is not on it; only what the user did.
    void aStoredDrawingIsReplacedOnlyByTheUser_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("userActs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("not JSON") << QStringLiteral("{\"elements\": [") << false << false << true;
        QTest::newRow("elements not a list")
            << QStringLiteral(R"({"elements": 5})") << false << false << true;
        QTest::newRow("file of the wrong kind")
            << QStringLiteral(
                   R"({"elements": [{"id": "x", "type": "rectangle"}], "files": {"f": {"dataURL": 1, "mimeType": "image/png"}}})")
            << false << false << true;
        QTest::newRow("page empties a drawing by itself") << twoShapeScene() << true << false << true;
        QTest::newRow("user clears the drawing") << twoShapeScene() << true << true << false;
    }

    void aStoredDrawingIsReplacedOnlyByTheUser()
    {
        QFETCH(QString, content);
        QFETCH(bool, shown);
        QFETCH(bool, userActs);
        QFETCH(bool, kept);
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("도면"), content);
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        QCOMPARE(host.screen().isStoredSceneShown(), shown);
        if (userActs)
            host.evaluate(QStringLiteral("window.hearthloomUserActed = true"));

        QSignalSpy processed(&host.screen(), &hl::ExcalidrawScreen::changeProcessed);
        // The page empties its scene, and says so (an empty page says nothing of its own accord).
        host.evaluate(QStringLiteral(
            "ExcalidrawApp.updateScene({ elements: [] }); "
            "hearthloomHost.callHandler('onExcalidrawChange', { elements: [], appState: {}, files: {} }, "
            "{ userAction: window.hearthloomUserActed === true }); true"));
        QVERIFY(processed.wait(30000));
        const bool pulled = hl::test::waitFor(host.screen().saveCurrentDiagram());
        QVERIFY(pulled);
        // Every save the screen asked for has reached the backend.
        QTRY_COMPARE_WITH_TIMEOUT(hl::test::storedContent(*canvas->id), canvas->content, 30000);
        if (kept && !shown)
            QCOMPARE(hl::test::storedContent(*canvas->id), content);
        else if (kept)
            QCOMPARE(hl::drawing_scene::elementCount(hl::test::storedContent(*canvas->id)), 2);
        else
            QCOMPARE(hl::drawing_scene::elementCount(hl::test::storedContent(*canvas->id)), 0);
    }

    // Changes that come within a second of each other are one save, of the last of them.
    void quickChangesAreOneSaveOfTheLast()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("빠른 스케치"), twoShapeScene());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        // Four, five, then six shapes, as the page reports a user's quick strokes.
        QCOMPARE(host.evaluate(QStringLiteral(R"JS((() => {
  const shapes = (count) => Array.from({ length: count }, (_, i) =>
    ({ id: "quick-" + i, type: "rectangle", x: i * 60, y: 0, width: 40, height: 40, isDeleted: false }));
  for (const count of [4, 5, 6])
    hearthloomHost.callHandler("onExcalidrawChange", { elements: shapes(count), appState: {}, files: {} },
                               { userAction: true });
  return 3;
})())JS"))
                     .toInt(),
                 3);
        QTRY_COMPARE_WITH_TIMEOUT(hl::drawing_scene::elementCount(hl::test::storedContent(*canvas->id)), 6,
                                  30000);
        for (const QString &content : host.handedOver()) {
            const int shapes = hl::drawing_scene::elementCount(content);
            QVERIFY2(shapes != 4 && shapes != 5, "a change was saved before the second was out");
        }
    }

    void changesBeforeTheSceneIsOnThePageAreNotSaved()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("도면"), twoShapeScene());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(!hl::test::waitFor(host.screen().saveCurrentDiagram()));
        QVERIFY(host.waitUntilLoaded());
        QCOMPARE(hl::test::storedContent(*canvas->id), twoShapeScene());
        QCOMPARE(host.evaluate(QStringLiteral("ExcalidrawApp.getSceneElements().length")).toInt(), 2);
    }

    void theServerAnswersOnlyThePage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("root") << "/" << QByteArray("GET") << 200;
        QTest::newRow("index") << "/index.html" << QByteArray("GET") << 200;
        QTest::newRow("post to the root") << "/" << QByteArray("POST") << 200;
        QTest::newRow("stylesheet") << "/style.css" << QByteArray("GET") << 404;
        QTest::newRow("icon") << "/favicon.ico" << QByteArray("GET") << 404;
        QTest::newRow("up the tree") << "/../index.html.bak" << QByteArray("GET") << 404;
    }

    void theServerAnswersOnlyThePage()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        // The page file is read off the GUI thread before the server starts.
        QTRY_VERIFY(host.screen().pageUrl().isValid());
        QUrl url = host.screen().pageUrl();
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        url.setPath(path);
        int answered = 0;
        const QByteArray body = fetch(url, method, &answered);
        QCOMPARE(answered, status);
        if (status == 404)
            QCOMPARE(body, QByteArrayLiteral("404 Not Found"));
        else
            QVERIFY(body.contains("<div id=\"app\">"));
    }

    // Only the page's own bridge script can reach the host: a call without its token is dropped.
    void aCallWithoutThePagesTokenIsRefused()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("도면"), twoShapeScene());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        hl::test::ConsoleCapture console;
        host.evaluate(QStringLiteral(
            "new QWebChannel(qt.webChannelTransport, (channel) => channel.objects.hearthloomBridge.call("
            "'guessed', 'onExcalidrawChange', JSON.stringify([{ elements: [] }, { userAction: true }]), 1)); "
            "true"));
        QTRY_VERIFY_WITH_TIMEOUT(
            console.lines().contains(
                QStringLiteral("Refused a drawing page call without this page's token: onExcalidrawChange")),
            30000);
        QCOMPARE(hl::test::storedContent(*canvas->id), twoShapeScene());
    }

    // The page draws with GL in a window of its own: the screen's window is never made again as a GL
    // surface, which would show it black until GL had drawn all of it anew.
    void thePageLeavesItsWindowAsItWas()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("도면"), twoShapeScene());
        DrawingScreenHost host(*m_alice, canvas);
        QWindow *window = host.screen().windowHandle();
        QVERIFY(window);
        const WId before = host.screen().winId();
        QVERIFY(host.waitUntilLoaded());
        QCOMPARE(host.screen().windowHandle(), window);
        QCOMPARE(host.screen().winId(), before);
        QCOMPARE(window->surfaceType(), QSurface::RasterSurface);
        QVERIFY(host.screen().webView()->window() != &host.screen());
        QVERIFY(host.screen().webView()->isVisible());
    }

    // The page's process dies (killed here, by its id): the screen builds a new view, and the stored
    // drawing is back on the page.
    void aKilledPageIsBuiltAgain()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("도면"), twoShapeScene());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        QWebEngineView *first = host.screen().webView();
        const qint64 pid = first->page()->renderProcessPid();
        QVERIFY(pid > 0);
        hl::test::ConsoleCapture console;
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!host.screen().isContentLoaded(), 30000);
        QVERIFY(host.waitUntilLoaded());
        QVERIFY(console.lines().contains(QStringLiteral("WebView 생성 실패, 재시도 중... (1/3)")));
        QVERIFY(host.screen().webView()->isVisible());
        QVERIFY(host.screen().isStoredSceneShown());
        QCOMPARE(host.evaluate(QStringLiteral("ExcalidrawApp.getSceneElements().length")).toInt(), 2);
        QCOMPARE(hl::drawing_scene::elementCount(hl::test::storedContent(*canvas->id)), 2);
    }

    void afterCleanupNothingIsSaved()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("도면"), twoShapeScene());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        QVERIFY(hl::test::waitFor(host.screen().saveCurrentDiagram()));
        hl::test::waitFor(host.screen().fullCleanup());
        QVERIFY(!hl::test::waitFor(host.screen().saveCurrentDiagram()));
    }

private:
    std::unique_ptr<SignedInUser> m_alice;
};

HL_REGISTER_TEST(ExcalidrawScreenTest);
#include "tst_excalidraw_screen.moc"
