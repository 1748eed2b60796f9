#include "app/hearthloom.h"

#include "app/router_provider.h"

namespace hl {

Hearthloom::Hearthloom(ProviderContainer &providers, QWidget *parent) : RootWindow(parent)
{
    setObjectName(QStringLiteral("Hearthloom"));
    m_router =
        providers.watch(routerProvider, [this](const std::shared_ptr<Router> &router) { setRouter(router); });
    setRouter(providers.read(routerProvider));
}

} // namespace hl
