/*
 * Shows the current router and turns closing the window into save first, close afterwards.
 * closeEvent() refuses the close and starts closeAfterSaving(), which sets m_closeAllowed once
 * quitting is settled and closes again; that second event passes through.
 */
#include "app/hearthloom.h"

#include "app/router_provider.h"
#include "app/unsaved_work_dialog.h"
#include "base/async/exit_saves.h"
#include "base/async/spawn.h"
#include "base/state/provider_container.h"

#include <QCloseEvent>
#include <QPointer>

namespace hl {

Hearthloom::Hearthloom(ProviderContainer &providers, QWidget *parent) : RootWindow(parent), m_providers(providers)
{
    setObjectName(QStringLiteral("Hearthloom"));
    m_router =
        providers.watch(routerProvider, [this](const std::shared_ptr<Router> &router) { setRouter(router); });
    // The watch handles later routers; this read supplies the one for the first view.
    setRouter(providers.read(routerProvider));
}

void Hearthloom::closeEvent(QCloseEvent *event)
{
    if (m_closeAllowed) {
        RootWindow::closeEvent(event);
        return;
    }
    event->ignore();
    // While a round of saving runs, further close requests are refused without starting a second
    // one.
    if (!m_saving)
        spawn(closeAfterSaving(), QStringLiteral("Error closing the window: "));
}

QCoro::Task<void> Hearthloom::closeAfterSaving()
{
    const QPointer<Hearthloom> self(this);
    m_saving = true;
    const std::shared_ptr<ExitSaves> saves = m_providers.read(exitSavesProvider);
    bool quit = co_await saves->saveAll(ExitSaves::quitLimit);
    if (!quit && self)
        quit = co_await UnsavedWorkDialog::askToQuit(this);
    if (!self)
        co_return;
    // Reset before the answer is looked at, so a user who stays can close again later and get a
    // new round.
    m_saving = false;
    if (!quit)
        co_return;
    m_closeAllowed = true;
    // Never inside the close event that started this (the saves may all be done at once): closing
    // again from there would be ignored.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

} // namespace hl

#include "moc_hearthloom.cpp"
