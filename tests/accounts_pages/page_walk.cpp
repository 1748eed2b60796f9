#include "page_walk.h"

#include "app/router_provider.h"
#include "base/state/provider_container.h"

QString location()
{
    return hl::container().read(hl::routerProvider)->location();
}
