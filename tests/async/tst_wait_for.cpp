#include "base/error/app_exception.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>

namespace {

QCoro::Task<int> later(int value, bool fails)
{
    QTimer timer;
    timer.start(0);
    co_await timer;
    if (fails)
        throw hl::AppException(QStringLiteral("실패"));
    co_return value;
}

QCoro::Task<void> nothingLater(bool *done)
{
    co_await later(0, false);
    *done = true;
}

} // namespace

class WaitForTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void returnsTheResult() { QCOMPARE(hl::test::waitFor(later(7, false)), 7); }

    void rethrowsTheFailure()
    {
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(later(7, true)));
    }

    void waitsForAVoidTask()
    {
        bool done = false;
        hl::test::waitFor(nothingLater(&done));
        QVERIFY(done);
    }
};

HL_REGISTER_TEST(WaitForTest);
#include "tst_wait_for.moc"
