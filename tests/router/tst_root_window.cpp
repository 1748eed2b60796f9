/*
 * Checks the main window: its opening size and position, the swap to another router, and a
 * screenshot with a message bar. routerFor() builds the routers; a test hands one to setRouter()
 * and reads the outcome back through routerView(), its current page and its router. Pages are
 * labels named after their path, so an object name tells which route is shown.
 */
#include "app/root_window.h"
#include "router/router.h"
#include "router/views/router_view.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/light_theme.h"
#include "ui/message_bar.h"

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// The same table behind every router, with a redirect fixed when the router is made, as the app's
// routers are rebuilt when the sign-in state changes.
std::shared_ptr<hl::Router> routerFor(bool signedIn)
{
    hl::RouteTable table;
    for (const QString &path : {QStringLiteral("/login"), QStringLiteral("/command")}) {
        // The page builder copies path, because it can be called after the loop's variable is
        // gone.
        table.add(hl::Route{.path = path, .page = [path](const hl::RouteMatch &, hl::Router &) {
                                auto *page = new QLabel(path);
                                page->setObjectName(path);
                                return page;
                            }});
    }
    // The two cases apply under opposite values of signedIn, so they cannot bounce between each
    // other: signed out, "/command" gives "/login", and "/login" is then left alone.
    auto redirect = [signedIn](const QString &path) -> std::optional<QString> {
        if (!signedIn && path != QLatin1String("/login"))
            return QStringLiteral("/login");
        if (signedIn && path == QLatin1String("/login"))
            return QStringLiteral("/command");
        return std::nullopt;
    };
    return std::make_shared<hl::Router>(std::move(table), QStringLiteral("/command"), redirect);
}

} // namespace

class RootWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensCentredWithItsTitleAndMinimumSize()
    {
        hl::RootWindow window;
        window.present();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvendal"));
        QCOMPARE(window.minimumSize(), QSize(1150, 600));
        QVERIFY(window.width() >= 1150 && window.height() >= 600);
        // Up to two pixels off, both axes added together, is accepted, since center() rounds to
        // whole pixels.
        const QPoint screenCentre = window.screen()->availableGeometry().center();
        QVERIFY2((window.frameGeometry().center() - screenCentre).manhattanLength() <= 2, "not centred");
    }

    void newRouterReplacesTheView()
    {
        hl::RootWindow window;
        // Moved into the window below, so that the test keeps only a weak pointer; a strong one
        // held here would itself keep the router alive and fail the expired() check.
        std::shared_ptr<hl::Router> signedOut = routerFor(false);
        std::weak_ptr<hl::Router> firstRouter = signedOut;
        window.setRouter(std::move(signedOut));
        QPointer<hl::RouterView> firstView = window.routerView();
        QPointer<QWidget> firstPage = firstView->currentPage();
        QCOMPARE(firstPage->objectName(), QStringLiteral("/login"));

        window.setRouter(routerFor(true));
        QVERIFY(window.routerView() != firstView);
        QCOMPARE(window.routerView()->router()->location(), QStringLiteral("/command"));
        QCOMPARE(window.routerView()->currentPage()->objectName(), QStringLiteral("/command"));
        // Waits, because the deletion may need the event loop. Once the view is gone, its page and
        // the last owner of its router must be gone too, so the next two checks do not wait.
        QTRY_VERIFY2(firstView.isNull(), "the old view was not deleted");
        QVERIFY(firstPage.isNull());
        QVERIFY2(firstRouter.expired(), "the old router outlived its view");
    }

    void pageWithKoreanMessageBar()
    {
        const QPalette palette = qApp->palette();
        const QString styleSheet = qApp->styleSheet();
        hl::applyLightTheme(*qApp);

        hl::RootWindow window;
        window.setRouter(routerFor(true));
        window.present();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.routerView()->router()->location(), QStringLiteral("/command"));
        auto *page = qobject_cast<QLabel *>(window.routerView()->currentPage());
        QVERIFY(page);
        QCOMPARE(page->text(), QStringLiteral("/command"));

        const QString message =
            QStringLiteral("노트가 공개모드로 변경되었습니다. 노트를 수정하려면 Fork를 생성해주세요.");
        hl::showMessageBar(page, message);
        // An empty string means the screenshot passed; otherwise the text is the failure message.
        const QString problem =
            hl::test::checkedScreenshot(window, QStringLiteral("root_window_message_bar.png"), message);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        qApp->setStyleSheet(styleSheet);
        qApp->setPalette(palette);
    }
};

HL_REGISTER_TEST(RootWindowTest);
#include "tst_root_window.moc"
