/*
 * Checks how a provider container runs asynchronous builds: how futures, notifiers and streams go
 * from loading to a value or an error, what a reload keeps, and what happens to work still running
 * when its provider or container ends. The future and notifier tests take their work from Steps,
 * where each next() call gets the next number from zero and the test settles that number when it
 * chooses. A step has to be started before it is settled, because the signal reaches only steps
 * that are already waiting. Stream tests use scripted() for generators that end and Source for
 * live signals.
 */
#include "base/async/signal_stream.h"
#include "base/error/app_exception.h"
#include "base/state/provider.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QCoroAsyncGenerator>
#include <QCoroSignal>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>

#include <memory>

namespace {

// Async work whose outcome the test decides: each next() is one step that ends when the test settles it.
class Steps : public QObject
{
    Q_OBJECT
public:
    // A QCoro task runs as soon as it is called, so the step takes its number at the call and not
    // when somebody awaits it. Numbers therefore follow the order in which builds and operations
    // start.
    QCoro::Task<QString> next()
    {
        const int step = m_started++;
        for (;;) {
            const auto [settledStep, succeeded, text] = co_await qCoro(this, &Steps::settled);
            // All pending steps wait for the same signal. With steps 0 and 1 pending, succeed(1)
            // wakes both; step 0 sees a number that is not its own and waits again.
            if (settledStep != step)
                continue;
            // Counted before the throw or return, so a failed step is finished too. The code
            // awaiting this step may not have run yet when the count goes up, so tests that need
            // its effect wait for that separately.
            ++m_finished;
            if (!succeeded)
                throw hl::AppException(text);
            co_return text;
        }
    }

    // Nothing is stored: settling a step that has not been started is lost, and that step would
    // then wait for ever.
    void succeed(int step, const QString &value) { Q_EMIT settled(step, true, value); }
    void fail(int step, const QString &message) { Q_EMIT settled(step, false, message); }
    // Tells how many builds and operations have run, which is how the tests notice a build too
    // many or one that is missing.
    int started() const { return m_started; }
    int finished() const { return m_finished; }

Q_SIGNALS:
    void settled(int step, bool succeeded, const QString &text);

private:
    int m_started = 0;
    int m_finished = 0;
};

// A view model in miniature: loads through Steps, renames through Steps.
class ProfileViewModel : public hl::AsyncNotifier<QString>
{
public:
    // The steps are not owned and must outlive the view model.
    explicit ProfileViewModel(Steps *steps) : m_steps(steps) {}

    // Reports its outcome twice: through the state for those who watch, and through the task for
    // the caller. The loading state is set before the first suspension, so it is visible as soon
    // as the call returns.
    QCoro::Task<void> rename()
    {
        // Lives in the coroutine frame until the coroutine ends, by return or by throw. Without it
        // the notifier could be deleted during the co_await, and setData() would then run on an
        // object that is gone.
        const auto guard = keepAlive();
        setLoading();
        try {
            setData(co_await m_steps->next());
        } catch (...) {
            setError(std::current_exception());
            // Without this the awaiting caller would take a failed rename for a success; only the
            // watchers would learn of the error.
            throw;
        }
    }

private:
    // The build of a fresh Steps is step 0, so a rename after it is step 1.
    QCoro::Task<QString> build() override { return m_steps->next(); }

    Steps *m_steps;
};

// A live source, such as a realtime channel, that a stream provider listens to.
class Source : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void send(int value) { Q_EMIT emitted(value); }

Q_SIGNALS:
    void emitted(int value);
};

// Uses its Ref after awaiting a step, when its provider may be gone.
QCoro::Task<QString> readAfterStep(hl::Ref &ref, Steps &steps, const hl::StateProvider<int> &other)
{
    // The parameters are references and the frame keeps no copies, so ref must still be a usable
    // object here even when its provider has been released.
    co_await steps.next();
    try {
        // The value is dropped; all that matters is whether the read throws.
        ref.read(other);
        co_return QStringLiteral("read");
    } catch (const hl::AppException &error) {
        co_return error.message();
    }
}

// Takes its arguments by value, because a generator runs on after the call that made it and keeps
// its own copies. An empty failure means a normal end: {1} with a message yields 1 and then
// throws.
QCoro::AsyncGenerator<int> scripted(QList<int> values, QString failure)
{
    for (int value : values)
        co_yield value;
    if (!failure.isEmpty())
        throw hl::AppException(failure);
}

} // namespace

class AsyncProvidersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the method of the same name without "_data" once for each row. The column names
    // and types must match its QFETCH lines.
    void futureProviderSettlesOnce_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("data") << false;
        QTest::newRow("error") << true;
    }

    void futureProviderSettlesOnce()
    {
        QFETCH(bool, fails);
        Steps steps;
        hl::FutureProvider<QString> profile{[&steps](hl::Ref &) {
            return steps.next();
        }};
        // Declared after the steps and the provider, so it is destroyed first and its builds never
        // outlive what they refer to.
        hl::ProviderContainer container;
        int notified = 0;
        // Watching starts the build, so step 0 is waiting when it is settled below. The
        // subscription has to be kept, as dropping it ends the watch.
        const hl::Subscription subscription = container.watch(profile, [&notified] { ++notified; });

        QVERIFY(container.read(profile).isLoading());
        QVERIFY(!container.read(profile).hasValue());
        if (fails) {
            steps.fail(0, QStringLiteral("불러오기 실패"));
            // The failure must come out of the future as an exception as well as show in the
            // state.
            QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(container.future(profile)));
        } else {
            steps.succeed(0, QStringLiteral("민지"));
            QCOMPARE(hl::test::waitFor(container.future(profile)), QStringLiteral("민지"));
        }

        const hl::AsyncValue<QString> state = container.read(profile);
        QVERIFY(!state.isLoading());
        QCOMPARE(state.hasError(), fails);
        QCOMPARE(state.errorText(), fails ? QStringLiteral("불러오기 실패") : QString());
        // One notification, for the change from loading to settled; the loading state at the start
        // is not reported. One started step shows that watch(), read() and future() share a single
        // build.
        QCOMPARE(notified, 1);
        QCOMPARE(steps.started(), 1);
    }

    void reloadKeepsThePreviousValue_data()
    {
        QTest::addColumn<bool>("reloadFails");
        QTest::newRow("reload succeeds") << false;
        QTest::newRow("reload fails") << true;
    }

    void reloadKeepsThePreviousValue()
    {
        QFETCH(bool, reloadFails);
        Steps steps;
        hl::FutureProvider<QString> profile{[&steps](hl::Ref &) {
            return steps.next();
        }};
        hl::ProviderContainer container;
        // The result is ignored: the read is there to start step 0 before it is settled.
        container.read(profile);
        steps.succeed(0, QStringLiteral("first"));
        QCOMPARE(hl::test::waitFor(container.future(profile)), QStringLiteral("first"));

        container.invalidate(profile);
        // By the time this read returns the second build is running as step 1, still showing the
        // value of the first.
        const hl::AsyncValue<QString> reloading = container.read(profile);
        QVERIFY(reloading.isLoading());
        QCOMPARE(reloading.value(), QStringLiteral("first"));
        if (reloadFails)
            steps.fail(1, QStringLiteral("boom"));
        else
            steps.succeed(1, QStringLiteral("second"));
        // Polls the state and not the future, which would throw in the row where the reload fails.
        QVERIFY(hl::test::waitUntil([&] { return !container.read(profile).isLoading(); }));

        const hl::AsyncValue<QString> settled = container.read(profile);
        QCOMPARE(settled.hasError(), reloadFails);
        // A failed reload has both: the error, and "first" from the build before it.
        QCOMPARE(settled.value(), reloadFails ? QStringLiteral("first") : QStringLiteral("second"));
    }

    void newerBuildWinsOverStaleOne_data()
    {
        QTest::addColumn<bool>("asNotifier");
        QTest::newRow("future provider") << false;
        QTest::newRow("async notifier") << true;
    }

    // Two builds run at once and the older one finishes last. Its result must be dropped and must
    // not be reported.
    void newerBuildWinsOverStaleOne()
    {
        QFETCH(bool, asNotifier);
        Steps steps;
        hl::FutureProvider<QString> future{[&steps](hl::Ref &) {
            return steps.next();
        }};
        hl::NotifierProvider<ProfileViewModel> notifier{[&steps](hl::Ref &) {
            return std::make_unique<ProfileViewModel>(&steps);
        }};
        hl::ProviderContainer container;

        // Generic, so both kinds of provider go through the same steps. A failed check returns
        // from the lambda only, which is harmless as nothing follows its call.
        auto scenario = [&](const auto &provider) {
            int notified = 0;
            const hl::Subscription subscription = container.watch(provider, [&notified] { ++notified; });
            // Step 0 is still pending, so the rebuild gives a second step beside it. The check on
            // started() makes sure of that.
            container.invalidate(provider);
            QVERIFY(container.read(provider).isLoading());
            QCOMPARE(steps.started(), 2);

            steps.succeed(1, QStringLiteral("newer"));
            QCOMPARE(hl::test::waitFor(container.future(provider)), QStringLiteral("newer"));
            steps.succeed(0, QStringLiteral("stale"));
            // Waits until the stale step has really finished. Otherwise the next check could pass
            // simply because the old result had not arrived yet.
            QVERIFY(hl::test::waitUntil([&steps] { return steps.finished() == 2; }));
            QCOMPARE(container.read(provider).value(), QStringLiteral("newer"));
            QCOMPARE(notified, 2); // the invalidation, then the newer result
        };
        if (asNotifier)
            scenario(notifier);
        else
            scenario(future);
    }

    void asyncNotifierOperationsSetTheState_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }

    void asyncNotifierOperationsSetTheState()
    {
        QFETCH(bool, fails);
        Steps steps;
        hl::NotifierProviderFamily<ProfileViewModel, QString> profiles{[&steps](hl::Ref &, QString) {
            return std::make_unique<ProfileViewModel>(&steps);
        }};
        hl::ProviderContainer container;
        const auto &profile = profiles(QStringLiteral("user-1"));
        container.read(profile);
        steps.succeed(0, QStringLiteral("before"));
        QCOMPARE(hl::test::waitFor(container.future(profile)), QStringLiteral("before"));
        QList<hl::AsyncValue<QString>> states;
        // Watching begins after the first load, so the list holds only what rename() causes:
        // loading, then the outcome.
        const hl::Subscription subscription =
            container.watch(profile, [&states](const hl::AsyncValue<QString> &state) { states << state; });

        // Runs up to its co_await at once, so loading is recorded and step 1 is waiting before it
        // is settled.
        QCoro::Task<void> rename = container.notifier(profile)->rename();
        if (fails)
            steps.fail(1, QStringLiteral("중복된 닉네임"));
        else
            steps.succeed(1, QStringLiteral("after"));
        if (fails)
            QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(std::move(rename)));
        else
            hl::test::waitFor(std::move(rename));

        QCOMPARE(states.size(), 2);
        QVERIFY(states[0].isLoading());
        QCOMPARE(states[0].value(), QStringLiteral("before"));
        QCOMPARE(states[1].hasError(), fails);
        // The old value stays through loading and through a failure; only a success replaces it.
        QCOMPARE(states[1].value(), fails ? QStringLiteral("before") : QStringLiteral("after"));
        QCOMPARE(states[1].errorText(), fails ? QStringLiteral("중복된 닉네임") : QString());
    }

    void disposalDuringAnOperation_data()
    {
        QTest::addColumn<bool>("endContainer");
        QTest::newRow("released") << false;
        QTest::newRow("container ended") << true;
    }

    // A page closing while its save is in flight: the notifier lives until the save is over, and
    // what the save sets afterwards goes nowhere.
    void disposalDuringAnOperation()
    {
        QFETCH(bool, endContainer);
        Steps steps;
        hl::NotifierProvider<ProfileViewModel> profile{
            [&steps](hl::Ref &) { return std::make_unique<ProfileViewModel>(&steps); },
            hl::Disposal::AutoDispose};
        auto container = std::make_unique<hl::ProviderContainer>();
        // The empty callback does nothing; the subscription is what keeps an auto-disposed
        // provider alive.
        hl::Subscription subscription = container->watch(profile, [] {});
        steps.succeed(0, QStringLiteral("before"));
        QCOMPARE(hl::test::waitFor(container->future(profile)), QStringLiteral("before"));
        // A QPointer turns null when its object is deleted, which lets the test see when that
        // happens without owning the notifier.
        const QPointer<ProfileViewModel> notifier = container->notifier(profile);
        int changes = 0;
        // Connected after the load, so the count starts at zero and the loading state of the
        // rename is the first change.
        connect(notifier.data(), &hl::Notifier::changed, notifier.data(), [&changes] { ++changes; });

        QCoro::Task<void> rename = notifier->rename();
        QCOMPARE(changes, 1);
        if (endContainer)
            container.reset();
        else
            subscription.reset();
        // Delivers deletions that have been posted, which would otherwise stay in the queue. A
        // notifier that survives this is held by the guard in rename() and not by a late event.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!notifier.isNull());
        // Disposed but not deleted: the provider has let go of it while its operation still runs.
        QVERIFY(notifier->isDisposed());

        steps.succeed(1, QStringLiteral("after"));
        QCOMPARE(changes, 1);
        // The state stays as it was at disposal, loading with the old value; "after" never gets
        // in.
        QVERIFY(notifier->state().isLoading());
        QCOMPARE(notifier->state().value(), QStringLiteral("before"));
        hl::test::waitFor(std::move(rename));
        // The guard went with the finished coroutine, so the deletion it held back can now be
        // delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(notifier.isNull());
    }

    void streamSettlesAsItsGeneratorEnds_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("value"); // -1: none

        // With neither a value nor an error there is nothing to settle on, so the state stays
        // loading.
        QTest::newRow("ends without a value") << QList<int>() << QString() << true << -1;
        QTest::newRow("ends after values") << QList<int>({1, 2}) << QString() << false << 2;
        QTest::newRow("fails at once") << QList<int>() << QStringLiteral("연결 끊김") << false << -1;
        // The error does not wipe out the last value: the state has both 1 and the message.
        QTest::newRow("fails after a value") << QList<int>({1}) << QStringLiteral("연결 끊김") << false << 1;
    }

    void streamSettlesAsItsGeneratorEnds()
    {
        QFETCH(QList<int>, values);
        QFETCH(QString, failure);
        QFETCH(bool, loading);
        QFETCH(int, value);
        hl::StreamProvider<int> numbers{[&](hl::Ref &) {
            return scripted(values, failure);
        }};
        hl::ProviderContainer container;

        // One read with no wait: the script never suspends for outside work, so the stream has to
        // run to its end before read() returns.
        const hl::AsyncValue<int> state = container.read(numbers);
        QCOMPARE(state.isLoading(), loading);
        QCOMPARE(state.hasError(), !failure.isEmpty());
        QCOMPARE(state.errorText(), failure);
        // The data rows write -1 for "no value", which becomes an empty optional here.
        QCOMPARE(state.valueOrNull(), value < 0 ? std::nullopt : std::optional<int>(value));
    }

    void streamGivesTheLatestValueToALateWatcher()
    {
        QPointer<Source> source;
        hl::StreamProvider<int> numbers{[&source](hl::Ref &ref) {
            // The source is a child of the lifetime object of this build, so it ends with the
            // build and the test need not delete it. The pointer is null until watch() has run the
            // builder.
            source = new Source(ref.lifetime());
            return hl::signalStream(source.data(), &Source::emitted);
        }};
        hl::ProviderContainer container;
        QList<int> early;
        const hl::Subscription first =
            container.watch(numbers, [&early](const hl::AsyncValue<int> &state) { early << state.value(); });

        source->send(1);
        source->send(2);
        // Both values must be through before the second watcher joins, or it would be told of them
        // as well.
        QVERIFY(hl::test::waitUntil([&early] { return early.size() == 2; }));
        QList<int> late;
        const hl::Subscription second =
            container.watch(numbers, [&late](const hl::AsyncValue<int> &state) { late << state.value(); });
        // The late watcher is not called with the present value, which is why its list ends up as
        // {3}. It gets the 2 by reading.
        QCOMPARE(container.read(numbers).value(), 2);
        source->send(3);
        QCOMPARE(hl::test::waitFor(container.future(numbers)), 2); // settled already: no wait
        QVERIFY(hl::test::waitUntil([&late] { return !late.isEmpty(); }));

        QCOMPARE(early, QList<int>({1, 2, 3}));
        QCOMPARE(late, QList<int>({3}));
    }

    void streamSourceEndsWithItsBuild_data()
    {
        QTest::addColumn<bool>("byRelease");
        QTest::newRow("invalidated") << false;
        QTest::newRow("released with its last watcher") << true;
    }

    void streamSourceEndsWithItsBuild()
    {
        QFETCH(bool, byRelease);
        // One entry for each build: the first is index 0, and the rebuild after an invalidation
        // adds index 1.
        QList<QPointer<Source>> sources;
        hl::StreamProviderFamily<int, QString> unread{[&sources](hl::Ref &ref, QString) {
                                                          sources << new Source(ref.lifetime());
                                                          return hl::signalStream(sources.last().data(),
                                                                                  &Source::emitted);
                                                      },
                                                      hl::Disposal::AutoDispose};
        hl::ProviderContainer container;
        const auto &provider = unread(QStringLiteral("user-1"));
        hl::Subscription subscription = container.watch(provider, [] {});
        sources[0]->send(1);
        QCOMPARE(hl::test::waitFor(container.future(provider)), 1);

        if (byRelease)
            subscription.reset();
        else
            container.invalidate(provider);
        // The source must still exist right after its build has ended, since it is used on the
        // next line. Its deletion is waited for below.
        QPointer<Source> old = sources[0];
        old->send(99); // too late: the old build is over
        QVERIFY(hl::test::waitUntil([&old] { return old.isNull(); }));

        // Releasing the last watcher removes an auto-disposed provider, while an invalidated one
        // stays because it is still watched.
        QCOMPARE(container.exists(provider), !byRelease);
        if (!byRelease) {
            QCOMPARE(container.read(provider).value(), 1); // reloading, still showing the old value
            sources[1]->send(2);
            QVERIFY(hl::test::waitUntil([&] { return !container.read(provider).isLoading(); }));
            // Ends at 2, so the 99 from the old source did not reach the new build.
            QCOMPARE(container.read(provider).value(), 2);
        }
    }

    void buildOutlivingItsProviderGetsADetachedRef()
    {
        Steps steps;
        hl::StateProvider<int> other;
        QString outcome;
        hl::FutureProvider<QString> profile{
            [&](hl::Ref &ref) -> QCoro::Task<QString> {
                // The text is also written to a local variable, because after the release there is
                // no provider left from which to read the result.
                return readAfterStep(ref, steps, other).then([&outcome](QString text) {
                    return outcome = text;
                });
            },
            hl::Disposal::AutoDispose};
        hl::ProviderContainer container;
        hl::Subscription subscription = container.watch(profile, [] {});

        // Drops the only watcher while step 0 is pending. The provider goes at once, but its
        // coroutine is still suspended in readAfterStep().
        subscription.reset();
        QVERIFY(!container.exists(profile));
        steps.succeed(0, QString());
        QVERIFY(hl::test::waitUntil([&steps] { return steps.finished() == 1; }));
        // A separate wait, since the step counts as finished before the code that awaits it has
        // stored its text.
        QVERIFY(hl::test::waitUntil([&outcome] { return !outcome.isEmpty(); }));
        // The Ref outlives its provider and answers the read with an exception, whose message
        // readAfterStep() returns. Had the read gone through, the text would be "read".
        QCOMPARE(outcome, QStringLiteral("The provider was disposed."));
    }

    void watchedAsyncProviderDependsOnItsSource()
    {
        hl::StateProvider<QString> userId;
        Steps steps;
        hl::FutureProvider<QString> greeting{[&steps, &userId](hl::Ref &ref) {
            // Makes the build depend on userId, so that setting it makes the result out of date.
            ref.watch(userId);
            return steps.next();
        }};
        hl::ProviderContainer container;
        container.read(greeting);

        container.notifier(userId)->set(QStringLiteral("user-2"));
        container.read(greeting);
        // Two builds, one for each read, although the first never settled. No step is completed
        // here because counting the starts is enough.
        QCOMPARE(steps.started(), 2);
    }

    void waitOutlivedByItsContainerNeverResumes_data()
    {
        QTest::addColumn<bool>("asNotifier");
        QTest::newRow("future provider") << false;
        QTest::newRow("async notifier") << true;
    }

    // A page may await a provider and close before it settles; the container goes with it. The wait
    // must then never come back to read from the container that is gone.
    void waitOutlivedByItsContainerNeverResumes()
    {
        QFETCH(bool, asNotifier);
        Steps steps;
        hl::StateProvider<QString> userId;
        hl::FutureProvider<QString> future{[&steps, &userId](hl::Ref &ref) {
            ref.watch(userId);
            return steps.next();
        }};
        hl::NotifierProvider<ProfileViewModel> notifier{[&steps, &userId](hl::Ref &ref) {
            ref.watch(userId);
            return std::make_unique<ProfileViewModel>(&steps);
        }};
        // Held by pointer so the test can end the container while the wait is still pending.
        auto container = std::make_unique<hl::ProviderContainer>();
        int resumed = 0;
        // A coroutine lambda finds its captures through the lambda object, so this one must stay
        // in place for as long as the task may run.
        auto waitFor = [&resumed](hl::ProviderContainer &providers, const auto &provider) -> QCoro::Task<void> {
            try {
                // Errors are swallowed so that a wait ended by an exception would count as resumed
                // too.
                co_await providers.future(provider);
            } catch (...) {
            }
            // Counted before the read, so a wrong resumption is on record before it touches a
            // container that no longer exists.
            ++resumed;
            providers.read(provider);
        };
        // The call runs up to the co_await at once and so starts step 0. The task is kept to the
        // end of the test, still unfinished.
        QCoro::Task<void> waiting = asNotifier ? waitFor(*container, notifier) : waitFor(*container, future);
        QCOMPARE(steps.started(), 1);

        container.reset();
        steps.succeed(0, QStringLiteral("late"));
        // Delivers pending deletions and then other queued events, so a resumption that was merely
        // delayed would happen before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 0);
    }
};

HL_REGISTER_TEST(AsyncProvidersTest);
#include "tst_async_providers.moc"
