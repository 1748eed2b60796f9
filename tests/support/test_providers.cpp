#include "support/test_providers.h"

#include "base/async/spawn.h"
#include "base/state/provider_container.h"
#include "support/async_wait.h"

#include <QCoreApplication>
#include <QPointer>

namespace hl::test {

namespace {

QPointer<ProviderContainer> &current()
{
    static QPointer<ProviderContainer> container;
    return container;
}

} // namespace

// Tasks a test started (a page's work still waiting for the backend, say) may go on using what the
// container holds, as they may in the app, where the container outlives them: they end first.
void letSpawnedTasksEnd()
{
    static int givenUp = 0;
    if (!waitUntil([] { return runningSpawnedTasks() <= givenUp; }, 3000))
        qWarning("%d task(s) still running at the end of the test",
                 runningSpawnedTasks() - givenUp);
    givenUp = runningSpawnedTasks();
}

ProviderContainer &providers()
{
    QPointer<ProviderContainer> &container = current();
    if (!container) {
        Q_ASSERT_X(QCoreApplication::instance(), "hl::test::providers", "needs the application object");
        container = new ProviderContainer(QCoreApplication::instance());
    }
    return *container;
}

void resetProviders()
{
    letSpawnedTasksEnd();
    delete current().data();
}

} // namespace hl::test
