#include "support/test_providers.h"

#include "base/state/provider_container.h"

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
    delete current().data();
}

} // namespace hl::test
