/*
 * Checks how a ProviderContainer builds, keeps, refreshes and releases the values of its
 * providers. A provider holds only the recipe; the container runs it on first use, keeps the
 * result and records what the recipe watched through its Ref. A change marks dependents stale and
 * notifies their watchers, and the rebuild waits for the next read. Most factories here raise a
 * counter, so the value read also tells which run made it. Counters are declared before the
 * subscriptions whose callbacks capture them, so they are still there when those are dropped.
 */
#include "base/error/app_exception.h"
#include "base/state/provider.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QTest>

#include <memory>

namespace {

// A notifier that counts how often it was built, to tell a rebuild from a new object.
class Counter : public hl::StateNotifier<int>
{
public:
    // Goes through setState(), so watchers hear of the change; the result lasts until the next
    // build() replaces it.
    void increment() { setState(state() + 1); }
    int builds = 0;

private:
    // The first build gives 100 and a rebuild of the same object 200, while a new object would
    // start at 100 again.
    int build() override { return ++builds * 100; }
};

} // namespace

class ProviderContainerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void factoryRunsOnFirstUseOnly_data()
    {
        QTest::addColumn<bool>("byWatch");
        QTest::newRow("read") << false;
        QTest::newRow("watch") << true;
    }

    void factoryRunsOnFirstUseOnly()
    {
        QFETCH(bool, byWatch);
        int builds = 0;
        hl::Provider<int> answer{[&builds](hl::Ref &) {
            // A second run would give 84, so reading 42 twice shows that the first result was
            // kept.
            return ++builds * 42;
        }};
        hl::ProviderContainer container;

        QCOMPARE(builds, 0);
        QVERIFY(!container.exists(answer));
        // The "read" row holds an empty subscription, which leaves the first read to run the
        // factory. In the "watch" row watch() has already run it, and the reads must not run it
        // again.
        const hl::Subscription subscription = byWatch ? container.watch(answer, [] {}) : hl::Subscription();
        QCOMPARE(container.read(answer), 42);
        QCOMPARE(container.read(answer), 42);
        QCOMPARE(builds, 1);
        QVERIFY(container.exists(answer));
    }

    void eachContainerHasItsOwnState()
    {
        int builds = 0;
        hl::Provider<int> answer{[&builds](hl::Ref &) {
            return ++builds;
        }};
        hl::ProviderContainer first;
        hl::ProviderContainer second;

        QCOMPARE(first.read(answer), 1);
        // Both containers raise the same counter, so 2 means that the second ran the factory
        // itself. The first still answers 1 afterwards from its own kept value.
        QCOMPARE(second.read(answer), 2);
        QCOMPARE(first.read(answer), 1);
    }

    void familyGivesOneProviderPerKey()
    {
        QStringList builtFor;
        hl::ProviderFamily<QString, QString> greeting{[&builtFor](hl::Ref &, QString name) -> QString {
            builtFor << name;
            return QStringLiteral("안녕, ") + name;
        }};
        hl::ProviderContainer container;

        // The addresses are compared, not the values: equal keys must lead to the same provider
        // object, because the container's state hangs on it.
        QCOMPARE(&greeting(QStringLiteral("a")), &greeting(QStringLiteral("a")));
        QVERIFY(&greeting(QStringLiteral("a")) != &greeting(QStringLiteral("b")));
        QCOMPARE(container.read(greeting(QStringLiteral("a"))), QStringLiteral("안녕, a"));
        QCOMPARE(container.read(greeting(QStringLiteral("b"))), QStringLiteral("안녕, b"));
        QCOMPARE(container.read(greeting(QStringLiteral("a"))), QStringLiteral("안녕, a"));
        // The third read, again for "a", adds no entry, so the list also proves that each key was
        // built once.
        QCOMPARE(builtFor, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }

    void notifierFamilySharesOneNotifierPerKey()
    {
        hl::NotifierProviderFamily<hl::StateController<QString>, QString> names{[](hl::Ref &, QString key) {
            // The key becomes the controller's initial state, so an untouched controller reads
            // back its own key, as "u2" does below after "u1" was renamed.
            return std::make_unique<hl::StateController<QString>>([key](hl::Ref &) { return key; });
        }};
        hl::ProviderContainer container;

        auto *first = container.notifier(names(QStringLiteral("u1")));
        QCOMPARE(container.notifier(names(QStringLiteral("u1"))), first);
        QVERIFY(container.notifier(names(QStringLiteral("u2"))) != first);
        first->set(QStringLiteral("renamed"));
        QCOMPARE(container.read(names(QStringLiteral("u1"))), QStringLiteral("renamed"));
        QCOMPARE(container.read(names(QStringLiteral("u2"))), QStringLiteral("u2"));
    }

    void invalidateRebuildsLazilyAndNotifiesOnce()
    {
        int builds = 0;
        hl::Provider<int> answer{[&builds](hl::Ref &) {
            return ++builds;
        }};
        hl::ProviderContainer container;
        int notified = 0;
        const hl::Subscription subscription = container.watch(answer, [&notified] { ++notified; });

        // watch() has made build 1. The first invalidate marks it stale and notifies, but builds
        // nothing.
        container.invalidate(answer);
        container.invalidate(answer); // still waiting for its rebuild: nothing new to tell
        QCOMPARE(notified, 1);
        QCOMPARE(builds, 1);
        // This read makes build 2 and clears the stale mark, so the next invalidate has something
        // to tell again.
        QCOMPARE(container.read(answer), 2);
        container.invalidate(answer);
        QCOMPARE(notified, 2);
        // refresh() rebuilds at once and returns the result. The value was already stale, yet only
        // one build follows: 3, not 4.
        QCOMPARE(container.refresh(answer), 3);
    }

    void invalidateOfUnusedProviderCreatesNothing()
    {
        int builds = 0;
        hl::Provider<int> answer{[&builds](hl::Ref &) {
            return ++builds;
        }};
        hl::ProviderContainer container;

        // With no value in the container there is nothing to mark stale, and the call must not
        // create one just to do so.
        container.invalidate(answer);
        QVERIFY(!container.exists(answer));
        QCOMPARE(builds, 0);
    }

    void invalidateKeepsNotifierAndRebuildsIt()
    {
        hl::NotifierProvider<Counter> counter;
        hl::ProviderContainer container;

        Counter *notifier = container.notifier(counter);
        notifier->increment();
        QCOMPARE(container.read(counter), 101);
        container.invalidate(counter);
        // build() ran again on the same object: the increment is lost and builds goes from 1 to 2,
        // giving 200. A replaced notifier would have given 100, and the pointer taken earlier
        // would no longer match.
        QCOMPARE(container.read(counter), 200);
        QCOMPARE(container.notifier(counter), notifier);
    }

    // The router's case: a provider built from two others is rebuilt when either changes.
    void dependentRebuildsWhenDependencyChanges_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<QString>("route");

        // Setting the value a provider already has is no change, so this row expects no
        // notification and no second build.
        QTest::newRow("nothing changes") << false << QString() << 0 << QStringLiteral("out:");
        QTest::newRow("url set") << false << QStringLiteral("app://x/reset-password") << 1
                                 << QStringLiteral("out:app://x/reset-password");
        QTest::newRow("signed in") << true << QString() << 1 << QStringLiteral("in:");
        // Two changes but one notification: nobody reads the router between them, so it is already
        // stale when the second arrives.
        QTest::newRow("both change") << true << QStringLiteral("u") << 1 << QStringLiteral("in:u");
    }

    void dependentRebuildsWhenDependencyChanges()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, url);
        QFETCH(int, notifications);
        QFETCH(QString, route);

        hl::StateProvider<bool> auth;
        hl::StateProvider<QString> pendingUrl;
        int builds = 0;
        hl::Provider<QString> router{[&](hl::Ref &ref) -> QString {
            ++builds;
            // Both providers are watched in every build, whatever auth says, so a new url makes
            // the router stale even when signed out.
            return (ref.watch(auth) ? QStringLiteral("in:") : QStringLiteral("out:")) + ref.watch(pendingUrl);
        }};
        hl::ProviderContainer container;
        int notified = 0;
        const hl::Subscription subscription = container.watch(router, [&notified] { ++notified; });

        container.notifier(auth)->set(signedIn);
        container.notifier(pendingUrl)->set(url);

        QCOMPARE(notified, notifications);
        QCOMPARE(container.read(router), route);
        // One build comes from watch(), and one more from the read above if a change made the
        // value stale.
        QCOMPARE(builds, 1 + notifications);
    }

    void diamondNotifiesTheBottomOnce()
    {
        hl::StateProvider<int> top;
        hl::Provider<int> left{[&top](hl::Ref &ref) {
            return ref.watch(top) + 1;
        }};
        // The bottom depends on top twice, directly and through left, so one change of top reaches
        // it along two paths.
        hl::Provider<int> bottom{[&](hl::Ref &ref) {
            return ref.watch(top) + ref.watch(left);
        }};
        hl::ProviderContainer container;
        int notified = 0;
        // Reading inside the callback rebuilds the bottom and clears its stale mark. Were the
        // second path handled only after this, it would mark the bottom stale again and notified
        // would reach 2.
        const hl::Subscription subscription = container.watch(bottom, [&] {
            ++notified;
            container.read(bottom);
        });

        container.notifier(top)->set(5);
        QCOMPARE(notified, 1);
        // top is 5 and left is 5 + 1, so the sum is 11; a left that was still stale would give 5 +
        // 1 = 6.
        QCOMPARE(container.read(bottom), 11);
    }

    void readDoesNotDepend()
    {
        hl::StateProvider<int> source;
        int builds = 0;
        hl::Provider<int> reader{[&](hl::Ref &ref) {
            ++builds;
            // ref.read() takes the value without recording a dependency, unlike ref.watch(). The
            // reader therefore keeps its 0 after the source becomes 7.
            return ref.read(source);
        }};
        hl::ProviderContainer container;

        QCOMPARE(container.read(reader), 0);
        container.notifier(source)->set(7);
        QCOMPARE(container.read(reader), 0);
        QCOMPARE(builds, 1);
    }

    void valueCallbackReceivesTheNewValue()
    {
        hl::StateProvider<QString> name;
        hl::ProviderContainer container;
        QStringList seen;
        const hl::Subscription subscription =
            container.watch(name, [&seen](const QString &value) { seen << value; });

        container.notifier(name)->set(QStringLiteral("하나"));
        container.notifier(name)->set(QStringLiteral("하나"));
        container.notifier(name)->update(
            [](const QString &value) -> QString { return value + QStringLiteral("둘"); });
        // The callback does not run for the initial empty value, nor for the second, equal set.
        // update() hands its function the current value, so the suffix lands on the first word.
        QCOMPARE(seen, QStringList({QStringLiteral("하나"), QStringLiteral("하나둘")}));
    }

    void selectionRerunsOnlyWhenSelectedPartChanges()
    {
        hl::StateProvider<int> number;
        int builds = 0;
        hl::Provider<bool> isOdd{[&](hl::Ref &ref) {
            ++builds;
            // The dependency is on the result of the selector, not on the number itself: going
            // from 3 to 5 leaves it true and the provider is not rebuilt.
            return ref.watch(hl::select(number, [](int value) { return value % 2 == 1; }));
        }};
        hl::ProviderContainer container;
        int watcherCalls = 0;
        const hl::Subscription subscription = container.watch(
            hl::select(number, [](int value) { return value > 10; }), [&watcherCalls] { ++watcherCalls; });

        // Starts with the result for the initial 0, so the list ends up with seven entries for six
        // set values.
        QList<bool> seen{container.read(isOdd)};
        for (int value : {2, 1, 3, 5, 11, 12}) {
            container.notifier(number)->set(value);
            // Reading after every set matters for the build count: rebuilds wait for a read, so
            // several flips without one would collapse into a single build.
            seen << container.read(isOdd);
        }
        QCOMPARE(seen, QList<bool>({false, false, true, true, true, true, false}));
        QCOMPARE(builds, 3);       // for 0, then 1 (odd), then 12 (even)
        QCOMPARE(watcherCalls, 1); // only 11 crossed the line
    }

    void releasesOnlyAutoDisposeProviders_data()
    {
        QTest::addColumn<hl::Disposal>("disposal");
        QTest::addColumn<bool>("keptAfterLastWatcher");
        QTest::newRow("keep alive") << hl::Disposal::KeepAlive << true;
        QTest::newRow("auto dispose") << hl::Disposal::AutoDispose << false;
    }

    void releasesOnlyAutoDisposeProviders()
    {
        QFETCH(hl::Disposal, disposal);
        QFETCH(bool, keptAfterLastWatcher);
        int disposed = 0;
        hl::Provider<int> value{[&disposed](hl::Ref &ref) {
                                    ref.onDispose([&disposed] { ++disposed; });
                                    return 1;
                                },
                                disposal};
        hl::ProviderContainer container;

        hl::Subscription first = container.watch(value, [] {});
        hl::Subscription second = container.watch(value, [] {});
        // One of two watchers is left, so the value must stay under either disposal; only the
        // second reset can release it.
        first.reset();
        QVERIFY(container.exists(value));
        second.reset();
        QCOMPARE(container.exists(value), keptAfterLastWatcher);
        // onDispose runs when the value is released, so a kept value has not run it by this point.
        QCOMPARE(disposed, keptAfterLastWatcher ? 0 : 1);
    }

    void unwatchedAutoDisposeProviderLastsOneRead()
    {
        int builds = 0;
        hl::Provider<int> value{[&builds](hl::Ref &) { return ++builds; }, hl::Disposal::AutoDispose};
        hl::ProviderContainer container;

        // Nobody watches, so the value is released as soon as the read has returned it, and the
        // next read runs the factory again and gets 2.
        QCOMPARE(container.read(value), 1);
        QVERIFY(!container.exists(value));
        QCOMPARE(container.read(value), 2);
    }

    void releasingADependentReleasesItsAutoDisposeDependency()
    {
        hl::Provider<int> inner{[](hl::Ref &) { return 1; }, hl::Disposal::AutoDispose};
        hl::Provider<int> outer{[&inner](hl::Ref &ref) { return ref.watch(inner) + 1; },
                                hl::Disposal::AutoDispose};
        hl::ProviderContainer container;

        hl::Subscription subscription = container.watch(outer, [] {});
        QCOMPARE(container.read(outer), 2);
        QVERIFY(container.exists(inner));
        // The subscription was all that held outer, and outer's watch was all that held inner, so
        // dropping it releases both in turn.
        subscription.reset();
        QVERIFY(!container.exists(outer));
        QVERIFY(!container.exists(inner));
    }

    void rebuildKeepsAWatchedAutoDisposeDependency()
    {
        int innerBuilds = 0;
        hl::Provider<int> inner{[&innerBuilds](hl::Ref &) { return ++innerBuilds; },
                                hl::Disposal::AutoDispose};
        hl::Provider<int> outer{[&inner](hl::Ref &ref) {
            return ref.watch(inner);
        }};
        hl::ProviderContainer container;

        QCOMPARE(container.read(outer), 1);
        // While outer is rebuilt, its old watch on inner gives way to a new one. inner must not be
        // released in between, or its factory would run again and this would give 2.
        QCOMPARE(container.refresh(outer), 1);
        QCOMPARE(innerBuilds, 1);
    }

    void releasedNotifierIsDeleted()
    {
        hl::NotifierProvider<Counter> counter{hl::Disposal::AutoDispose};
        hl::ProviderContainer container;

        hl::Subscription subscription = container.watch(counter, [] {});
        // A QPointer turns null when its object is destroyed, so it can be checked afterwards
        // where a plain pointer would dangle.
        QPointer<Counter> notifier = container.notifier(counter);
        subscription.reset();
        // An object given to deleteLater() goes only when its DeferredDelete event is delivered.
        // No event loop runs inside this slot, so the event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(notifier.isNull());
    }

    // A screen closing itself from its own re-render: the provider goes after the notification is over.
    void watcherMayUnsubscribeDuringNotification()
    {
        hl::NotifierProvider<Counter> counter{hl::Disposal::AutoDispose};
        hl::ProviderContainer container;
        // Declared empty first, so that the callback can capture it and drop the very subscription
        // it is called through.
        hl::Subscription subscription;
        int calls = 0;
        subscription = container.watch(counter, [&] {
            ++calls;
            subscription.reset();
        });

        // The reset in the callback drops the last watcher while the notifier is still inside
        // setState(). The provider has to last until that call is done and be gone once
        // increment() returns.
        container.notifier(counter)->increment();
        QCOMPARE(calls, 1);
        QVERIFY(!container.exists(counter));
    }

    void factoryFailureIsRethrownOnRead()
    {
        int builds = 0;
        hl::Provider<int> broken{[&builds](hl::Ref &) -> int {
            ++builds;
            throw hl::AppException(QStringLiteral("설정이 없습니다"));
        }};
        hl::ProviderContainer container;

        // Two attempts with a single build: the failure is kept like a value, and the second read
        // throws it again without running the factory.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                container.read(broken);
                QFAIL("the read should fail");
            } catch (const hl::AppException &error) {
                QCOMPARE(error.message(), QStringLiteral("설정이 없습니다"));
            }
        }
        QCOMPARE(builds, 1);
    }

    void providerReadingItselfFails_data()
    {
        QTest::addColumn<bool>("throughAnother");
        QTest::newRow("itself") << false;
        QTest::newRow("through another") << true;
    }

    void providerReadingItselfFails()
    {
        QFETCH(bool, throughAnother);
        // The factories run only when read, so first can name its target through a pointer that is
        // filled in after both providers exist.
        const hl::Provider<int> *target = nullptr;
        hl::Provider<int> first{[&target](hl::Ref &ref) {
            return ref.watch(*target);
        }};
        hl::Provider<int> second{[&first](hl::Ref &ref) {
            return ref.watch(first);
        }};
        // The cycle is either first to first, or first to second and back to first. Both have to
        // end in an AppException instead of endless recursion.
        target = throughAnother ? &second : &first;
        hl::ProviderContainer container;

        QVERIFY_THROWS_EXCEPTION(hl::AppException, container.read(first));
    }

    void overrideReplacesFactoryInOneContainerOnly()
    {
        hl::StateProvider<QString> pendingUrl;
        hl::ProviderContainer outer;
        outer.notifier(pendingUrl)->set(QStringLiteral("app://x/reset-password"));
        hl::ProviderContainer scope;
        // The override only supplies the starting value and reads outer once for it. A later set
        // in scope stays in scope, as the check on outer shows.
        scope.overrideWith(pendingUrl, [&outer, &pendingUrl](hl::Ref &) { return outer.read(pendingUrl); });

        QCOMPARE(scope.read(pendingUrl), QStringLiteral("app://x/reset-password"));
        scope.notifier(pendingUrl)->set(QString());
        QCOMPARE(outer.read(pendingUrl), QStringLiteral("app://x/reset-password"));
        // By now the provider has been overridden and used in this container, and another override
        // is refused with an exception.
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 scope.overrideWith(pendingUrl, [](hl::Ref &) { return QString(); }));
    }

    void subscriptionMayOutliveItsContainer()
    {
        hl::StateProvider<int> value;
        hl::Subscription subscription;
        {
            hl::ProviderContainer container;
            subscription = container.watch(value, [] {});
            QVERIFY(subscription.isActive());
        }
        // The container is gone at the end of the block, and the subscription has to know it: it
        // turns inactive, and the reset below must not reach for the container.
        QVERIFY(!subscription.isActive());
        subscription.reset();
    }
};

HL_REGISTER_TEST(ProviderContainerTest);
#include "tst_provider_container.moc"
