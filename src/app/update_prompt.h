#pragma once

#include "features/shell/models/update_info.h"
#include "features/shell/views/update_available_dialog.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace hl {

class AutoUpdaterService;

// Shows UpdateAvailableDialog whenever the updater finds a release. A later check that finds the same
// release brings the open dialog forward instead of stacking another.
class UpdatePrompt : public QObject
{
    Q_OBJECT
public:
    // `dialogParent` may be null: the first check runs before the main window exists.
    UpdatePrompt(AutoUpdaterService &updater, QWidget *dialogParent = nullptr, QObject *parent = nullptr);

    UpdateAvailableDialog *dialog() const { return m_dialog; }

private:
    void present(const UpdateInfo &update);

    QString m_currentVersion;
    QPointer<QWidget> m_dialogParent;
    QPointer<UpdateAvailableDialog> m_dialog;
};

} // namespace hl
