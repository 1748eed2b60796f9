#pragma once

#include "features/shell/models/update_info.h"

#include <QDialog>
#include <QString>

namespace hl {

// Tells the user a newer release exists: its version, what is new (as plain text) and buttons that
// open the release notes and the download in the browser. Not modal: work goes on meanwhile.
class UpdateAvailableDialog : public QDialog
{
    Q_OBJECT
public:
    UpdateAvailableDialog(UpdateInfo update, const QString &currentVersion, QWidget *parent = nullptr);

    const UpdateInfo &update() const { return m_update; }

private:
    void download();

    UpdateInfo m_update;
};

} // namespace hl
