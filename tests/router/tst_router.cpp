/*
 * Checks how a router moves between locations: redirects, the limit on redirect chains, and exit
 * hooks that are awaited before a page is left. The tests build a router from openTable(), call
 * go(), and compare its location, its match and the number of locationChanged signals. Where a
 * hook has to be caught halfway, it awaits a Gate: the test looks at the router while it is still
 * leaving, then calls open() to let the hook continue. Hooks come either with the route or from
 * addExitHook(), whose registration decides how long they apply.
 */
#include "base/error/app_exception.h"
#include "gate.h"
#include "router/router.h"
#include "support/test_registry.h"

#include <QHash>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// Every one-segment path is a page, and so is "/hop/<n>", so that matching never gets in the way.
hl::RouteTable openTable(hl::ExitHook notesExit = {})
{
    hl::RouteTable table;
    // Placed before "/:page", which would match "/notes" as well; the other way round the exit
    // hook would belong to a route that is not chosen.
    table.add(hl::Route{.path = QStringLiteral("/notes"), .onExit = std::move(notesExit)});
    table.add(hl::Route{.path = QStringLiteral("/:page")});
    table.add(hl::Route{.path = QStringLiteral("/hop/:n")});
    return table;
}

// Rules written "from>to", applied to the path the redirect is asked about.
hl::Redirect redirectBy(const QStringList &rules)
{
    // "/b>/c" is stored as key "/b" with value "/c". Of two rules with the same left side, the
    // later one replaces the earlier.
    QHash<QString, QString> targets;
    for (const QString &rule : rules)
        targets.insert(rule.section(QLatin1Char('>'), 0, 0), rule.section(QLatin1Char('>'), 1));
    // The map is copied into the lambda, because the router goes on asking after this function has
    // returned. A path without a rule gives nullopt, which means "stay", as distinct from a rule
    // that names the path itself.
    return [targets](const QString &path) -> std::optional<QString> {
        if (!targets.contains(path))
            return std::nullopt;
        return targets.value(path);
    };
}

} // namespace

class RouterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The column "changes" counts signals from go() alone, and "failed" marks rows that should end
    // without a route and with an error.
    void redirects_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("failed");

        QTest::newRow("no rule") << QStringList() << "/b"
                                 << "/b" << 1 << false;
        QTest::newRow("query survives") << QStringList() << "/b?code=1"
                                        << "/b?code=1" << 1 << false;
        QTest::newRow("redirected") << QStringList{"/b>/c"} << "/b"
                                    << "/c" << 1 << false;
        // The redirect sees "/b" without "?code=1", and its answer replaces the whole location, so
        // the query does not carry over to "/c".
        QTest::newRow("asked with the path only") << QStringList{"/b>/c"} << "/b?code=1"
                                                  << "/c" << 1 << false;
        QTest::newRow("chain") << QStringList{"/b>/c", "/c>/d"} << "/b"
                               << "/d" << 1 << false;
        QTest::newRow("to itself is staying") << QStringList{"/b>/b"} << "/b"
                                              << "/b" << 1 << false;
        // Naming the same path counts as no redirect at all. If the answer were taken as a new
        // location, "?x=1" would be lost here.
        QTest::newRow("to itself keeps the query") << QStringList{"/b>/b"} << "/b?x=1"
                                                   << "/b?x=1" << 1 << false;
        // What counts is where the chain ends: "/b" leads back to "/start", which is already
        // shown, so no signal is expected.
        QTest::newRow("to the shown location: no change") << QStringList{"/b>/start"} << "/b"
                                                          << "/start" << 0 << false;
        QTest::newRow("the shown location again: no change") << QStringList() << "/start/"
                                                             << "/start" << 0 << false;
        // A loop ends at the location first asked for, with an error instead of a route. That is
        // still a move away from "/start", hence one change.
        QTest::newRow("loop of two") << QStringList{"/b>/c", "/c>/b"} << "/b"
                                     << "/b" << 1 << true;
        QTest::newRow("loop back to the first") << QStringList{"/b>/c", "/c>/d", "/d>/b"} << "/b"
                                                << "/b" << 1 << true;
    }

    void redirects()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QFETCH(int, changes);
        QFETCH(bool, failed);

        // No row has a rule for "/start", so the router begins there unredirected. The spy is
        // attached afterwards and therefore counts only what go() causes.
        hl::Router router(openTable(), QStringLiteral("/start"), redirectBy(rules));
        QCOMPARE(router.location(), QStringLiteral("/start"));
        QSignalSpy changed(&router, &hl::Router::locationChanged);

        router.go(target);
        QCOMPARE(router.location(), expected);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(router.match().route == nullptr, failed);
        QCOMPARE(router.match().error.startsWith(QStringLiteral("Too many redirects")), failed);
    }

    // The constructor must ask the redirect too, without any go(): otherwise a router made at
    // "/command" would show that page before the sign-in rule had been applied.
    void initialLocationPassesTheRedirect()
    {
        hl::Router router(openTable(), QStringLiteral("/command"), redirectBy({"/command>/login"}));
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(router.match().route);
    }

    void redirectChainsAreLimited_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("failed");
        // The limit counts redirects, not locations: with hops equal to redirectLimit, the chain
        // from "/hop/0" takes exactly that many steps and is still accepted. One more step fails.
        QTest::newRow("at the limit") << hl::Router::redirectLimit << false;
        QTest::newRow("one past the limit") << hl::Router::redirectLimit + 1 << true;
        QTest::newRow("endless") << 1000 << true;
    }

    void redirectChainsAreLimited()
    {
        QFETCH(int, hops);
        QFETCH(bool, failed);
        // "/hop/0" leads to "/hop/1" and so on, until "/hop/<hops>".
        auto redirect = [hops](const QString &path) -> std::optional<QString> {
            // Splitting "/hop/3" at the slashes gives "", "hop" and "3", so section 2 is the
            // number. For "/start" the section is empty and reads as 0; the prefix test below
            // keeps it from being redirected.
            const int n = path.section(QLatin1Char('/'), 2).toInt();
            if (!path.startsWith(QLatin1String("/hop/")) || n >= hops)
                return std::nullopt;
            return QStringLiteral("/hop/%1").arg(n + 1);
        };
        hl::Router router(openTable(), QStringLiteral("/start"), redirect);
        router.go(QStringLiteral("/hop/0"));
        QCOMPARE(router.match().route == nullptr, failed);
        // A chain that is too long is reported at the location that was asked for, not at the hop
        // where the router gave up.
        QCOMPARE(router.location(), failed ? QStringLiteral("/hop/0") : QStringLiteral("/hop/%1").arg(hops));
    }

    void exitHookIsAwaitedBeforeLeaving()
    {
        Gate gate;
        int runs = 0;
        QString seenWhileSaving;
        // Declared before it is made, because the hook captures it by reference and reads it
        // later. The hook first runs in go(), when the pointer has been filled.
        std::unique_ptr<hl::Router> router;
        router = std::make_unique<hl::Router>(openTable([&]() -> QCoro::Task<void> {
                                                  ++runs;
                                                  co_await gate.pass();
                                                  seenWhileSaving = router->location();
                                              }),
                                              QStringLiteral("/notes"));
        QSignalSpy changed(router.get(), &hl::Router::locationChanged);

        // The hook runs inside go() up to its first wait, so its effect can be checked at once,
        // without the event loop.
        router->go(QStringLiteral("/command"));
        QCOMPARE(runs, 1);
        QVERIFY(router->isLeaving());
        QCOMPARE(router->location(), QStringLiteral("/notes"));
        QCOMPARE(changed.count(), 0);

        gate.open();
        QTRY_COMPARE(router->location(), QStringLiteral("/command"));
        // The hook read the location after its wait, so "/notes" here shows that the router
        // changes location only when the hook has finished, not when the gate opens.
        QCOMPARE(seenWhileSaving, QStringLiteral("/notes"));
        QVERIFY(!router->isLeaving());
        QCOMPARE(changed.count(), 1);
    }

    void failingExitHookStillLeaves_data()
    {
        QTest::addColumn<bool>("afterWaiting");
        QTest::newRow("fails after waiting") << true;
        QTest::newRow("fails at once") << false;
    }

    void failingExitHookStillLeaves()
    {
        QFETCH(bool, afterWaiting);
        Gate gate;
        // The co_await makes this lambda a coroutine even in the row that skips it. The exception
        // therefore always travels inside the returned task: either the task has already failed
        // when go() receives it, or it fails later, after the gate.
        hl::ExitHook failing = [&]() -> QCoro::Task<void> {
            if (afterWaiting)
                co_await gate.pass();
            throw hl::AppException(QStringLiteral("저장 실패"));
        };
        hl::Router router(openTable(failing), QStringLiteral("/notes"));
        router.go(QStringLiteral("/command"));
        if (afterWaiting) {
            QCOMPARE(router.location(), QStringLiteral("/notes"));
            gate.open();
        }
        QTRY_COMPARE(router.location(), QStringLiteral("/command"));
        QVERIFY(!router.isLeaving());
    }

    // Without co_await or co_return the lambda is an ordinary function: it throws from the call
    // itself, and no task ever exists. The router has to guard the call as well as the waiting,
    // and it has left by the time go() returns.
    void hookThatFailsBeforeItsTaskStillLeaves()
    {
        hl::Router router(
            openTable([]() -> QCoro::Task<void> { throw hl::AppException(QStringLiteral("x")); }),
            QStringLiteral("/notes"));
        router.go(QStringLiteral("/command"));
        QCOMPARE(router.location(), QStringLiteral("/command"));
    }

    void goWhileLeaving_data()
    {
        QTest::addColumn<QStringList>("asked"); // go() calls, the first starts the exit hook
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("changes");
        QTest::newRow("latest wins") << QStringList{"/a", "/b", "/c"} << "/c" << 1;
        QTest::newRow("same again") << QStringList{"/a", "/a"} << "/a" << 1;
        // Asking for the shown location while leaving cancels the move: the hook still finishes,
        // but the location stays and no signal is sent.
        QTest::newRow("back to where it is") << QStringList{"/a", "/notes"} << "/notes" << 0;
        QTest::newRow("away and back and away") << QStringList{"/a", "/notes", "/b"} << "/b" << 1;
    }

    void goWhileLeaving()
    {
        QFETCH(QStringList, asked);
        QFETCH(QString, expected);
        QFETCH(int, changes);

        Gate gate;
        int runs = 0;
        hl::Router router(openTable([&]() -> QCoro::Task<void> {
                              ++runs;
                              co_await gate.pass();
                          }),
                          QStringLiteral("/notes"));
        QSignalSpy changed(&router, &hl::Router::locationChanged);
        for (const QString &location : asked)
            router.go(location);
        // None of the calls may move the router while the hook is waiting; they only change where
        // it goes afterwards.
        QCOMPARE(router.location(), QStringLiteral("/notes"));

        gate.open();
        // Waits for the end of leaving rather than for a location, since in the "back to where it
        // is" row the location is right from the start and would prove nothing.
        QTRY_VERIFY(!router.isLeaving());
        QCOMPARE(router.location(), expected);
        QCOMPARE(changed.count(), changes);
        // Later go() calls join the leaving already under way; a second run would make the page
        // save twice.
        QCOMPARE(runs, 1);
    }

    void goToTheShownLocationRunsNoHook()
    {
        int runs = 0;
        hl::Router router(openTable([&]() -> QCoro::Task<void> {
                              ++runs;
                              co_return;
                          }),
                          QStringLiteral("/notes"));
        // "/notes/" is normalised to "/notes" before it is compared with the shown location, so
        // nothing is left and the hook stays silent. The move to "/a" below then shows that the
        // hook does work.
        router.go(QStringLiteral("/notes/"));
        QCOMPARE(runs, 0);
        router.go(QStringLiteral("/a"));
        QCOMPARE(runs, 1);
        QCOMPARE(router.location(), QStringLiteral("/a"));
    }

    void routerGoneWhileLeaving()
    {
        Gate gate;
        bool hookDone = false;
        // The hook writes hookDone through its captures after the router has been destroyed. A
        // coroutine lambda reaches its captures through the lambda object, so that object must be
        // kept alive until the task ends, even without the router.
        auto router = std::make_unique<hl::Router>(openTable([&]() -> QCoro::Task<void> {
                                                       co_await gate.pass();
                                                       hookDone = true;
                                                   }),
                                                   QStringLiteral("/notes"));
        router->go(QStringLiteral("/a"));
        router.reset();
        gate.open();
        // The router's side of the hook runs right after it; it must not touch the router that is gone.
        QTRY_VERIFY(hookDone);
        QCoreApplication::processEvents();
    }

    void addedExitHooksRunOnlyWhereAdded_data()
    {
        QTest::addColumn<int>("leaving");    // the router that leaves "/notes"
        QTest::addColumn<bool>("firstGone"); // the first page's registration was dropped
        QTest::addColumn<QStringList>("ran");
        QTest::newRow("the first page's router") << 0 << false << QStringList{"first"};
        QTest::newRow("the second page's router") << 1 << false << QStringList{"second"};
        QTest::newRow("a page gone") << 0 << true << QStringList();
    }

    // Two pages of "/notes", each on a router of its own, add their hooks: leaving "/notes" on one
    // router runs that page's hook alone, and a hook whose registration is gone runs nowhere.
    void addedExitHooksRunOnlyWhereAdded()
    {
        QFETCH(int, leaving);
        QFETCH(bool, firstGone);
        QFETCH(QStringList, ran);
        QStringList runs;
        const auto named = [&runs](const QString &name) -> hl::ExitHook {
            // This lambda copies the name, as it outlives the call that made it, but refers to the
            // list, which all hooks share. The co_return makes it a coroutine that finishes
            // without waiting.
            return [&runs, name]() -> QCoro::Task<void> {
                runs.append(name);
                co_return;
            };
        };
        const std::unique_ptr<hl::Router> routers[2] = {
            std::make_unique<hl::Router>(openTable(), QStringLiteral("/notes")),
            std::make_unique<hl::Router>(openTable(), QStringLiteral("/notes"))};
        // The hook applies only as long as its registration is held, so the result must be kept in
        // a variable. This one is not const because the "a page gone" row drops it by assigning an
        // empty one.
        hl::Router::ExitHookRegistration first =
            routers[0]->addExitHook(*routers[0]->match().route, named(QStringLiteral("first")));
        const hl::Router::ExitHookRegistration second =
            routers[1]->addExitHook(*routers[1]->match().route, named(QStringLiteral("second")));
        if (firstGone)
            first = {};

        routers[leaving]->go(QStringLiteral("/command"));
        QTRY_COMPARE(routers[leaving]->location(), QStringLiteral("/command"));
        QCOMPARE(runs, ran);
        // Only leaving its route runs a hook.
        routers[leaving]->go(QStringLiteral("/a"));
        QCOMPARE(routers[leaving]->location(), QStringLiteral("/a"));
        QCOMPARE(runs, ran);
    }

    void addedExitHooksAreAwaitedAfterTheRoutesOwn()
    {
        Gate gate;
        QStringList runs;
        hl::Router router(openTable([&]() -> QCoro::Task<void> {
                              runs.append(QStringLiteral("route"));
                              co_await gate.pass();
                              runs.append(QStringLiteral("route done"));
                          }),
                          QStringLiteral("/notes"));
        const hl::Router::ExitHookRegistration page =
            router.addExitHook(*router.match().route, [&]() -> QCoro::Task<void> {
                runs.append(QStringLiteral("page"));
                co_await gate.pass();
                throw hl::AppException(QStringLiteral("저장 실패"));
            });
        router.go(QStringLiteral("/command"));
        // Hooks run one after another, not side by side: while the route's own hook waits at the
        // gate, the page's hook must not have started.
        QCOMPARE(runs, QStringList{"route"});
        gate.open();
        // Also makes sure that the page's hook is already waiting before the gate is opened again.
        // An opened() sent earlier would go unheard, and the hook would wait for good.
        QTRY_COMPARE(runs, (QStringList{"route", "route done", "page"}));
        QCOMPARE(router.location(), QStringLiteral("/notes"));
        // The page's hook fails, and the page is left all the same.
        gate.open();
        QTRY_COMPARE(router.location(), QStringLiteral("/command"));
        QVERIFY(!router.isLeaving());
    }

    // A page may hold its registration longer than the router lives, so letting go of it must not
    // reach for the destroyed router. The move checks that this still holds after the registration
    // has changed hands.
    void aRegistrationMayOutliveItsRouter()
    {
        auto router = std::make_unique<hl::Router>(openTable(), QStringLiteral("/notes"));
        hl::Router::ExitHookRegistration kept =
            router->addExitHook(*router->match().route, []() -> QCoro::Task<void> { co_return; });
        hl::Router::ExitHookRegistration moved = std::move(kept);
        router.reset();
        // Drops the registration now, with the router gone; the moved-from one is destroyed at the
        // end of the method.
        moved = {};
    }
};

HL_REGISTER_TEST(RouterTest);
#include "tst_router.moc"
