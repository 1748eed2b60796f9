/*
 * Lets the page tests drop the pause before the sign-up request and read the router's location,
 * both through the process's provider container.
 */
#include "page_walk.h"

#include "app/router_provider.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/sign_up_view_model.h"
#include "support/test_providers.h"

void skipSignUpPause()
{
    hl::test::providers().overrideWith(hl::signUpRequestDelayProvider,
                                       [](hl::Ref &) { return std::chrono::milliseconds(0); });
}

QString location()
{
    return hl::test::providers().read(hl::routerProvider)->location();
}
