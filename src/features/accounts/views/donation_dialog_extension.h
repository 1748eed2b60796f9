#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

class QWidget;

namespace hl {

class ProviderContainer;

// How a page opens the donation dialog for an author.
class DonationDialogExtension
{
public:
    // Shows a DonationDialog for the author over `context`'s window, which is dimmed and cannot be
    // used meanwhile; a click outside the dialog closes it, as do its own buttons and Escape. Completes
    // once it has closed (or gone with its window).
    static QCoro::Task<void> showDonationDialog(ProviderContainer &providers, QWidget *context,
                                                QString creatorId, std::function<void()> onManage = {});
};

} // namespace hl
