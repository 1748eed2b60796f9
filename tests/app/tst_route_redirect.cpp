/*
 * Feeds a sign-in state, a pending URL and a target path to the app's redirect rules through a
 * real router and checks where it lands. In the rows, a pending reset link comes first and leads
 * to "/reset-password" whatever the target. Otherwise a signed-out user ends on "/login" except on
 * the sign-up and reset pages, and a signed-in user is moved off the sign-in and sign-up pages,
 * and off the reset page unless some URL is pending. The results are compared at once, so a
 * redirect has to be settled within the constructor or `go()`.
 */
#include "app/app_route_table.h"
#include "app/route_redirect.h"
#include "router/router.h"
#include "support/console_capture.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

const QString resetLink = QStringLiteral("app://com.orvendel/reset-password?code=0f1e2d");

// A router as routerProvider makes one: the app's table, the redirect of these inputs.
std::unique_ptr<hl::Router> routerFor(bool signedIn, const QString &pendingUrl)
{
    // A null string stands for no pending URL. An empty but non-null string would still count as
    // one.
    const hl::RedirectInputs inputs{
        .isLoggedIn = signedIn,
        .pendingUrl = pendingUrl.isNull() ? std::nullopt : std::optional(pendingUrl),
    };
    // The redirect captures `inputs` by value because the router outlives this function; the
    // sign-in state and URL therefore stay fixed for that router.
    return std::make_unique<hl::Router>(
        hl::makeAppRouteTable(hl::test::providers()), QStringLiteral("/command"),
        [inputs](const QString &path) { return hl::redirectLocation(inputs, path); });
}

} // namespace

class RouteRedirectTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void landsWhereTheRulesSay_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("pendingUrl"); // null: none
        QTest::addColumn<QString>("goTo");       // null: the router's first location
        QTest::addColumn<QString>("landing");

        // A default-made QString is null, which both optional columns use for "not given". The
        // checks use isNull(), so an empty string would not mean the same.
        const QString none;
        QTest::newRow("signed out starts on the sign-in page") << false << none << none << "/login";
        QTest::newRow("signed in starts on the chat page") << true << none << none << "/command";
        QTest::newRow("signed out, settings") << false << none << "/settings"
                                              << "/login";
        QTest::newRow("signed out, board post") << false << none << "/board/3"
                                                << "/login";
        QTest::newRow("signed out, sign-up") << false << none << "/signup"
                                             << "/signup";
        QTest::newRow("signed out, reset page") << false << none << "/reset-password"
                                                << "/reset-password";
        QTest::newRow("signed in, sign-in page") << true << none << "/login"
                                                 << "/command";
        QTest::newRow("signed in, sign-up") << true << none << "/signup"
                                            << "/command";
        QTest::newRow("signed in, reset page without link") << true << none << "/reset-password"
                                                            << "/command";
        // The row above, with the same page but no pending URL, goes to "/command". This URL is no
        // reset link, yet its presence is enough to let the page open.
        QTest::newRow("signed in, reset page with another link") << true << "app://com.orvendel/welcome"
                                                                 << "/reset-password"
                                                                 << "/reset-password";
        QTest::newRow("signed in, notes") << true << none << "/notes"
                                          << "/notes";
        QTest::newRow("signed in, extension") << true << none << "/extension"
                                              << "/extension";
        // The location is compared with its query, so losing "?day=3" on the way would fail this
        // row.
        QTest::newRow("signed in, query kept") << true << none << "/calendar?day=3"
                                               << "/calendar?day=3";
        // Another link does not help a signed-out user: the first location "/command" still turns
        // into "/login".
        QTest::newRow("signed out with another link")
            << false << "app://com.orvendel/welcome" << none << "/login";
        QTest::newRow("reset link, signed out, first page")
            << false << resetLink << none << "/reset-password";
        QTest::newRow("reset link, signed in, first page") << true << resetLink << none << "/reset-password";
        QTest::newRow("reset link, signed in, settings") << true << resetLink << "/settings"
                                                         << "/reset-password";
        QTest::newRow("reset link, signed in, sign-in page") << true << resetLink << "/login"
                                                             << "/reset-password";
        QTest::newRow("reset link, signed out, sign-up") << false << resetLink << "/signup"
                                                         << "/reset-password";
        QTest::newRow("reset link, signed out, notes") << false << resetLink << "/notes"
                                                       << "/reset-password";
    }

    void landsWhereTheRulesSay()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, pendingUrl);
        QFETCH(QString, goTo);
        QFETCH(QString, landing);
        const auto router = routerFor(signedIn, pendingUrl);
        // Without a target, the location checked is the one the constructor reached from
        // "/command".
        if (!goTo.isNull())
            router->go(goTo);
        QCOMPARE(router->location(), landing);
        // An equal location string alone would not show that the landing is declared in the route
        // table.
        QVERIFY(router->match().route);
    }

    void resetLinkRedirectIsAnnounced()
    {
        // The capture must start before the router is made, as the first redirect and its message
        // happen in the constructor.
        hl::test::ConsoleCapture console;
        const auto router = routerFor(true, resetLink);
        QCOMPARE(console.lines().first(),
                 QStringLiteral("Redirecting to reset password screen due to URL: ") + resetLink);
    }

    void boardPostIsDeclaredWithoutAPage()
    {
        // `{}` makes a null QString, so no URL is pending and "/board/7" goes through with "7" as
        // its `index`.
        const auto router = routerFor(true, {});
        router->go(QStringLiteral("/board/7"));
        QCOMPARE(router->match().params.value(QStringLiteral("index")), QStringLiteral("7"));
        QVERIFY(router->match().route);
        // The route matches but its page is empty, so a match alone does not mean there is a page
        // to show.
        QVERIFY(!router->match().route->page);
    }
};

HL_REGISTER_TEST(RouteRedirectTest);
#include "tst_route_redirect.moc"
