/*
 * Checks that a Qt signal wrapped by hl::signalStream can be read as an async generator: values
 * come in the order they were emitted, those sent before anyone awaits included, until the sender
 * or the lifetime object is destroyed. The tests emit by hand through a small QObject, read the
 * stream in a coroutine and then run the event loop with waitFor. The last test drops the
 * generator under a suspended reader and expects that reader to stay unfinished.
 */
#include "base/async/signal_stream.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QList>
#include <QTest>

#include <memory>
#include <variant>

namespace {

class Source : public QObject
{
    Q_OBJECT
public:
    void send(int value) { Q_EMIT emitted(value); }
    void ping() { Q_EMIT pinged(); }

Q_SIGNALS:
    void emitted(int value);
    void pinged();
};

// The generator is taken by value, so it lives in this coroutine's frame until the loop ends. Both
// begin() and ++ are awaited, because each may suspend until the next emission or the end.
template<typename T>
QCoro::Task<QList<T>> collect(QCoro::AsyncGenerator<T> stream)
{
    QList<T> values;
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        values << *it;
        co_await ++it;
    }
    co_return values;
}

// Takes the stream by reference: the caller keeps it and can destroy it while this coroutine is
// suspended in begin().
QCoro::Task<int> first(QCoro::AsyncGenerator<int> &stream)
{
    auto it = co_await stream.begin();
    co_return *it;
}

} // namespace

class SignalStreamTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deliversEveryEmissionUntilTheEnd_data()
    {
        QTest::addColumn<bool>("endBySender");
        QTest::newRow("sender destroyed") << true;
        QTest::newRow("lifetime object destroyed") << false;
    }

    void deliversEveryEmissionUntilTheEnd()
    {
        QFETCH(bool, endBySender);
        auto source = std::make_unique<Source>();
        auto lifetime = std::make_unique<QObject>();
        auto stream = hl::signalStream(source.get(), &Source::emitted, lifetime.get());

        source->send(1); // before anyone awaits: kept
        source->send(2);
        QCoro::Task<QList<int>> values = collect(std::move(stream));
        // QCoro tasks start at once, so collect is already running when 3 is emitted.
        source->send(3);
        if (endBySender)
            source.reset();
        else
            lifetime.reset();

        QCOMPARE(hl::test::waitFor(std::move(values)), QList<int>({1, 2, 3}));
    }

    void signalWithoutArgumentsGivesOneValuePerEmission()
    {
        auto source = std::make_unique<Source>();
        QCoro::Task<QList<std::monostate>> pings = collect(hl::signalStream(source.get(), &Source::pinged));
        source->ping();
        source->ping();
        source.reset();

        QCOMPARE(hl::test::waitFor(std::move(pings)).size(), 2);
    }

    // A stream dropped while a wake-up is queued must not resume anything afterwards.
    void droppingAWaitingStreamIsSafe()
    {
        Source source;
        auto stream =
            std::make_unique<QCoro::AsyncGenerator<int>>(hl::signalStream(&source, &Source::emitted));
        QCoro::Task<int> waiting = first(*stream);
        source.send(1);
        stream.reset();
        source.send(2);
        QCoreApplication::processEvents();

        QVERIFY(!waiting.isReady());
    }
};

HL_REGISTER_TEST(SignalStreamTest);
#include "tst_signal_stream.moc"
