/*
 * Listens to the updater for as long as it lives and keeps at most one update dialog current. The
 * version shown as installed is read once, at construction.
 */
#include "app/update_prompt.h"

#include "features/shell/services/auto_updater_service.h"
#include "features/shell/views/update_available_dialog.h"

namespace hl {

UpdatePrompt::UpdatePrompt(AutoUpdaterService &updater, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_currentVersion(updater.currentVersion()), m_dialogParent(dialogParent)
{
    connect(&updater, &AutoUpdaterService::updateAvailable, this, &UpdatePrompt::present);
}

void UpdatePrompt::present(const UpdateInfo &update)
{
    // The QPointer turns null when a closed dialog deletes itself, so a release dismissed earlier
    // is shown afresh.
    if (m_dialog && m_dialog->update().version == update.version) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // A different version replaces the open dialog, since its text describes the other release.
    if (m_dialog)
        m_dialog->close();
    m_dialog = new UpdateAvailableDialog(update, m_currentVersion, m_dialogParent);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->show();
}

} // namespace hl

#include "moc_update_prompt.cpp"
