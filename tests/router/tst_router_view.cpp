/*
 * Checks how a router view turns locations into pages, with or without a shell frame around them.
 * Each test builds a fixture with a start location, hands its router to a view and compares the
 * current page with what the location calls for; the navigation tests do so again after go(). The
 * page factories write into the fixture, so it is declared before the view and must outlive it.
 * QPointer and the QTRY macros wait for replaced widgets to be deleted by the event loop.
 */
#include "gate.h"
#include "router/router.h"
#include "router/views/router_view.h"
#include "router/views/shell_frame.h"
#include "support/test_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A frame with a rail of its own that remembers which locations it was told about.
class RailFrame : public hl::ShellFrame
{
public:
    RailFrame()
    {
        setObjectName(QStringLiteral("railFrame"));
        frameLayout()->insertWidget(0, new QLabel(QStringLiteral("rail"), this));
    }

    void showLocation(const QString &location) override { shown << location; }

    QStringList shown;
};

// Pages are labels named after their route; "/login" also has a button that navigates away.
struct Fixture
{
    int built = 0;
    QString lastParams;
    Gate gate;
    std::shared_ptr<hl::Router> router;

    // The returned factory captures this, so every build is recorded in the fixture. A copied or
    // moved fixture would leave its factories pointing at the old object.
    hl::PageFactory label(const QString &name)
    {
        return [this, name](const hl::RouteMatch &match, hl::Router &) {
            ++built;
            // Missing values come out empty: /board/5?tab=x gives "5|x", while /command gives just
            // "|".
            lastParams = match.params.value(QStringLiteral("index")) + QLatin1Char('|') +
                         match.query.queryItemValue(QStringLiteral("tab"));
            auto *page = new QLabel(name);
            page->setObjectName(name);
            return page;
        };
    }

    explicit Fixture(const QString &initial)
    {
        hl::RouteTable table;
        table.add(hl::Route{.path = QStringLiteral("/login"),
                            .page = [this](const hl::RouteMatch &, hl::Router &) {
                                ++built;
                                auto *page = new QPushButton(QStringLiteral("go"));
                                page->setObjectName(QStringLiteral("login"));
                                // With the page as context object, the connection ends when the
                                // page is deleted. The router is read at click time, since it is
                                // still null while the table is being built.
                                QObject::connect(page, &QPushButton::clicked, page,
                                                 [this] { router->go(QStringLiteral("/command")); });
                                return page;
                            }});
        // Pages of these routes share one RailFrame. The exit hook of /notes holds up leaving
        // until the gate opens, and /extension has no page factory, so it has to end in the error
        // page inside the frame.
        table.add(hl::ShellRoute{
            .frame = [] { return new RailFrame; },
            .routes = {
                hl::Route{.path = QStringLiteral("/command"), .page = label(QStringLiteral("command"))},
                hl::Route{.path = QStringLiteral("/notes"),
                          .page = label(QStringLiteral("notes")),
                          .onExit = [this]() -> QCoro::Task<void> {
                              co_await gate.pass();
                          }},
                hl::Route{.path = QStringLiteral("/board/:index"), .page = label(QStringLiteral("board"))},
                hl::Route{.path = QStringLiteral("/extension")},
            }});
        router = std::make_shared<hl::Router>(std::move(table), initial);
    }
};

bool isInside(const QWidget *widget, const QWidget *ancestor)
{
    // A null ancestor gives false, so rows without a frame compare as not inside.
    return ancestor && ancestor->isAncestorOf(widget);
}

} // namespace

class RouterViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void framesShellPages_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("framed");
        QTest::newRow("shell child") << "/command"
                                     << "command" << true;
        QTest::newRow("top-level") << "/login"
                                   << "login" << false;
        // The two error rows differ in the frame: /nowhere matches no route and so no shell, while
        // /extension is a shell child and keeps the rail.
        QTest::newRow("unknown location") << "/nowhere"
                                          << "routeErrorPage" << false;
        QTest::newRow("shell route without a page") << "/extension"
                                                    << "routeErrorPage" << true;
    }

    void framesShellPages()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(bool, framed);

        Fixture fixture(location);
        hl::RouterView view(fixture.router);
        QCOMPARE(view.currentPage()->objectName(), page);
        QCOMPARE(view.currentFrame() != nullptr, framed);
        QCOMPARE(isInside(view.currentPage(), view.currentFrame()), framed);
        if (framed) {
            QCOMPARE(view.currentFrame()->objectName(), QStringLiteral("railFrame"));
            // Reached only when the name check above passed, as QCOMPARE returns from the test on
            // failure. The cast is static because RailFrame has no Q_OBJECT for qobject_cast to go
            // by.
            QCOMPARE(static_cast<RailFrame *>(view.currentFrame())->shown, QStringList{location});
        }
    }

    void pageGetsParametersAndQuery()
    {
        // %ED%83%AD is 탭 in percent-encoded UTF-8, so the factory must see index 5 and the decoded
        // tab.
        Fixture fixture(QStringLiteral("/board/5?tab=%ED%83%AD"));
        hl::RouterView view(fixture.router);
        QCOMPARE(view.currentPage()->objectName(), QStringLiteral("board"));
        QCOMPARE(fixture.lastParams, QStringLiteral("5|탭"));
    }

    void keepsTheFrameBetweenShellPages()
    {
        Fixture fixture(QStringLiteral("/command"));
        hl::RouterView view(fixture.router);
        QPointer<QWidget> frame = view.currentFrame();
        QPointer<QWidget> oldPage = view.currentPage();

        // Leaving /command has no exit hook to wait for, so the new page is expected as soon as
        // go() returns, without running the event loop.
        fixture.router->go(QStringLiteral("/board/2"));
        QCOMPARE(view.currentFrame(), frame.data());
        QCOMPARE(view.currentPage()->objectName(), QStringLiteral("board"));
        QVERIFY(isInside(view.currentPage(), frame));
        QVERIFY(!oldPage->isVisible());
        QTRY_VERIFY2(oldPage.isNull(), "the old page was not deleted");
        QCOMPARE(static_cast<RailFrame *>(frame.data())->shown,
                 (QStringList{QStringLiteral("/command"), QStringLiteral("/board/2")}));
    }

    void dropsTheFrameOutsideTheShell()
    {
        Fixture fixture(QStringLiteral("/command"));
        hl::RouterView view(fixture.router);
        QPointer<QWidget> frame = view.currentFrame();

        fixture.router->go(QStringLiteral("/login"));
        QCOMPARE(view.currentFrame(), nullptr);
        QCOMPARE(view.currentPage()->objectName(), QStringLiteral("login"));
        QTRY_VERIFY2(frame.isNull(), "the frame outlived the shell");
    }

    void pageMayNavigateFromItsOwnSlot()
    {
        Fixture fixture(QStringLiteral("/login"));
        hl::RouterView view(fixture.router);
        view.show();
        QPointer<QWidget> login = view.currentPage();

        // The click calls go() from inside the button's own signal. The page must change at once,
        // but deleting the button has to wait until its code is off the stack.
        QTest::mouseClick(static_cast<QPushButton *>(login.data()), Qt::LeftButton);
        QCOMPARE(view.currentPage()->objectName(), QStringLiteral("command"));
        QTRY_VERIFY(login.isNull());
    }

    void exitHookFinishesBeforeTheNextPage()
    {
        Fixture fixture(QStringLiteral("/notes"));
        hl::RouterView view(fixture.router);
        QPointer<QWidget> notes = view.currentPage();
        // The view has already built /notes, so this is 1; it must stay 1 while the hook waits and
        // become 2 with /command.
        const int builtBefore = fixture.built;

        fixture.router->go(QStringLiteral("/command"));
        // Gives a navigation that ignored the waiting hook the chance to go ahead and be caught
        // below.
        QCoreApplication::processEvents();
        QCOMPARE(view.currentPage(), notes.data());
        QVERIFY2(notes, "the page was deleted while its exit hook ran");
        QCOMPARE(fixture.built, builtBefore);

        fixture.gate.open();
        QTRY_COMPARE(view.currentPage()->objectName(), QStringLiteral("command"));
        QCOMPARE(fixture.built, builtBefore + 1);
        QTRY_VERIFY(notes.isNull());
    }
};

HL_REGISTER_TEST(RouterViewTest);
#include "tst_router_view.moc"
