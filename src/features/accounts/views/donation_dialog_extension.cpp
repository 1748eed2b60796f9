/*
 * Creates the dialog with the page's window as its parent, lays it over that window behind a named
 * barrier, and suspends the coroutine until the dialog has closed.
 */
#include "features/accounts/views/donation_dialog_extension.h"

#include "features/accounts/views/donation_dialog.h"
#include "ui/await_dialog.h"
#include "ui/dialog_barrier.h"

#include <QWidget>

namespace hl {

QCoro::Task<void> DonationDialogExtension::showDonationDialog(ProviderContainer &providers, QWidget *context,
                                                              QString creatorId,
                                                              std::function<void()> onManage)
{
    // The whole window is covered, not just the widget that asked for it.
    QWidget *window = context->window();
    // Sized for the window before it is laid over it.
    auto *dialog = new DonationDialog(providers, std::move(creatorId), std::move(onManage), window);
    showOverWindow(dialog, window)->setObjectName(QStringLiteral("donationBarrier"));
    co_await awaitDialog(dialog);
}

} // namespace hl
