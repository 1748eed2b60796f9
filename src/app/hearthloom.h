#pragma once

#include "app/root_window.h"
#include "base/state/subscription.h"

namespace hl {

class ProviderContainer;

// The main application's window: shows the router of routerProvider, and the new router each time
// the provider makes one.
class Hearthloom : public RootWindow
{
    Q_OBJECT
public:
    explicit Hearthloom(ProviderContainer &providers, QWidget *parent = nullptr);

private:
    Subscription m_router;
};

} // namespace hl
