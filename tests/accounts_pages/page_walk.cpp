#include "page_walk.h"

#include "app/router_provider.h"
#include "base/state/provider_container.h"
#include "support/test_providers.h"

QString location()
{
    return hl::test::providers().read(hl::routerProvider)->location();
}
