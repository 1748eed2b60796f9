#include "router/navigator.h"
#include "router/router.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

namespace {

std::shared_ptr<hl::Router> routerAt(const QString &location)
{
    hl::RouteTable table;
    table.add(hl::Route{.path = QStringLiteral("/:page")});
    return std::make_shared<hl::Router>(std::move(table), location);
}

} // namespace

class NavigatorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void goesOnTheFollowedRouter()
    {
        hl::Navigator navigator;
        const auto router = routerAt(QStringLiteral("/start"));
        navigator.follow(router);
        navigator.go(QStringLiteral("/notes"));
        QCOMPARE(router->location(), QStringLiteral("/notes"));
    }

    // Between two routers (the old one dropped on a sign-in change, the next not built yet) a page's
    // request must reach the next router, not the old one or nowhere.
    void keepsARequestForTheNextRouter()
    {
        hl::Navigator navigator;
        const auto old = routerAt(QStringLiteral("/login"));
        navigator.follow(old);
        navigator.follow({});
        navigator.go(QStringLiteral("/command"));
        QCOMPARE(old->location(), QStringLiteral("/login"));

        const auto next = routerAt(QStringLiteral("/start"));
        navigator.follow(next);
        QCOMPARE(next->location(), QStringLiteral("/command"));

        // Carried out once: a later router starts where it starts.
        const auto later = routerAt(QStringLiteral("/start"));
        navigator.follow(later);
        QCOMPARE(later->location(), QStringLiteral("/start"));
    }

    void aDestroyedRouterIsNotFollowed()
    {
        hl::Navigator navigator;
        auto router = routerAt(QStringLiteral("/start"));
        navigator.follow(router);
        router.reset();
        navigator.go(QStringLiteral("/notes"));
        const auto next = routerAt(QStringLiteral("/start"));
        navigator.follow(next);
        QCOMPARE(next->location(), QStringLiteral("/notes"));
    }
};

HL_REGISTER_TEST(NavigatorTest);
#include "tst_navigator.moc"
