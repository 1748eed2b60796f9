#pragma once

#include "app/root_window.h"
#include "base/state/subscription.h"

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// The main application's window: shows the router of routerProvider, and the new router each time
// the provider makes one.
//
// Closing it first has the editors store what they hold (exitSavesProvider), waiting a bounded time;
// when something could not be stored, the user chooses between staying and quitting anyway. The
// event loop runs on meanwhile: the close is refused and asked for again once the saves are done.
// The application's quit closes its windows first, so it waits for the same saves.
class Hearthloom : public RootWindow
{
    Q_OBJECT
public:
    explicit Hearthloom(ProviderContainer &providers, QWidget *parent = nullptr);

    // From now on the window closes without saving or asking: the session is ending, and the
    // editors have saved already.
    void allowClosing() { m_closeAllowed = true; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QCoro::Task<void> closeAfterSaving();

    ProviderContainer &m_providers;
    Subscription m_router;
    bool m_saving = false;
    bool m_closeAllowed = false;
};

} // namespace hl
