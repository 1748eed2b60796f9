#include "async_wait.h"

#include <QByteArray>
#include <QString>
#include <QTest>

namespace hl::test::detail {

namespace {

// Deliberately not a std::exception, so that no test expecting a failure of the task swallows it.
struct WaitTimedOut
{
};

} // namespace

void spinUntilDone(const bool &done, int timeoutMs)
{
    if (QTest::qWaitFor([&done] { return done; }, timeoutMs))
        return;
    const QString message = QStringLiteral("The awaited task did not finish within %1 ms.").arg(timeoutMs);
    QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
    throw WaitTimedOut{};
}

} // namespace hl::test::detail
