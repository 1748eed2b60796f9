/*
 * Builds the main window's router and points the shared navigator at it. The sign-in state and the
 * pending link are watched, so a change in either makes a new router with a fresh copy of both in
 * its redirect.
 */
#include "app/router_provider.h"

#include "app/app_route_table.h"
#include "app/route_redirect.h"
#include "features/accounts/view_models/auth_state.h"
#include "router/navigator_provider.h"
#include "router/url_state_provider.h"

namespace hl {

namespace {

// Loading and failure count as signed out.
bool signedIn(const AsyncValue<std::optional<backend::User>> &authState)
{
    return !authState.isLoading() && !authState.hasError() && authState.hasValue() &&
           authState.value().has_value();
}

} // namespace

const Provider<std::shared_ptr<Router>> routerProvider{[](Ref &ref) {
    // select() reduces the auth state to a bool, so auth changes that leave it equal do not
    // rebuild the router.
    const RedirectInputs inputs{
        .isLoggedIn = ref.watch(select(authStateProvider, signedIn)),
        .pendingUrl = ref.watch(urlStateProvider),
    };
    auto router =
        std::make_shared<Router>(makeAppRouteTable(ref.container()), appInitialLocation,
                                 [inputs](const QString &path) { return redirectLocation(inputs, path); });
    // Pages navigate through the container's navigator, which follows the router current here.
    const std::shared_ptr<Navigator> navigator = ref.read(navigatorProvider);
    navigator->follow(router);
    // The callback shares ownership of the navigator, so it can still detach it from a router that
    // is being dropped.
    ref.onDispose([navigator] { navigator->follow({}); });
    return router;
}};

} // namespace hl
