#pragma once

#include "features/automation/view_models/script_cloud_save_view_model.h"

#include <QDialog>
#include <QString>

#include <optional>

class QButtonGroup;
class QLineEdit;
class QWidget;

namespace hl {

class MarkdownDescriptionEditor;
class SharingSettingsBox;

// Asks for the title, sharing and description of a script before it is stored, and, for a stored
// script of the user's own, whether to update it or save a copy. Stores nothing itself. The sharing
// starts private, or as `currentSharing` when the script has one already.
class ScriptSaveDialog : public QDialog
{
    Q_OBJECT
public:
    ScriptSaveDialog(const QString &initialName, bool isExistingServerScript, bool isOwner,
                     const std::optional<ScriptSharing> &currentSharing = std::nullopt,
                     QWidget *parent = nullptr);

    // What "Save to Cloud" chose; none until then.
    const std::optional<ScriptSaveChoice> &choice() const { return m_choice; }

private:
    QWidget *buildUpdateBox();
    void save();

    QLineEdit *m_title;
    SharingSettingsBox *m_sharing;
    MarkdownDescriptionEditor *m_description;
    QButtonGroup *m_update = nullptr;
    std::optional<ScriptSaveChoice> m_choice;
};

} // namespace hl
