#pragma once

#include "features/automation/models/custom_script_model.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace hl {

class ProviderContainer;

// How the user wants a script stored in the shared library.
struct ScriptSaveChoice
{
    QString name;
    // None when it was left blank.
    std::optional<QString> description;
    bool isPublic = false;
    QString shareLevel;
    // Update the stored script instead of saving a new one.
    bool isUpdate = false;
};

// Whether a stored script is public, and to what level.
struct ScriptSharing
{
    bool isPublic = false;
    QString shareLevel;
};

// What the editor's script came from: the stored script and its owner, when it has them, and that
// script's sharing as the scenario last knew it.
struct ScriptOrigin
{
    std::optional<QString> originalScriptId;
    std::optional<QString> ownerId;
    ScriptSharing sharing;
};

// What a save ended with, and the message that says so.
struct ScriptCloudSaveOutcome
{
    std::optional<CustomScriptModel> saved;
    QString message;
};

// "Save to Cloud" of the cell editor: stores the editor's cells as a new script of the signed-in user,
// or updates the stored script they came from when the user owns it and asked for an update.
class ScriptCloudSaveViewModel : public QObject
{
    Q_OBJECT
public:
    ScriptCloudSaveViewModel(ProviderContainer &providers, ScriptOrigin origin, QObject *parent = nullptr);

    // Why the dialog may not open (signed out, no code), or none.
    std::optional<QString> refusalToSave(const QStringList &cells) const;
    bool isExistingServerScript() const { return m_origin.originalScriptId.has_value(); }
    bool isOwner() const;
    // The sharing the save dialog starts from: for the user's own stored script, the one it has now
    // (as stored, or as the scenario knew it when the store cannot be read), so that an update keeps it
    // unless the user changes it; none for any other script.
    QCoro::Task<std::optional<ScriptSharing>> currentSharing() const;
    // True from the start of a save to its end, failed or not; a save asked for meanwhile is refused.
    bool isSaving() const { return m_saving; }
    // Stores the cells that hold code (blank ones are left out), as `choice` says.
    QCoro::Task<ScriptCloudSaveOutcome> save(ScriptSaveChoice choice, QStringList cells);

Q_SIGNALS:
    void savingChanged(bool saving);

private:
    void setSaving(bool saving);
    QCoro::Task<ScriptCloudSaveOutcome> store(ScriptSaveChoice choice, QStringList cells, QString userId);

    ProviderContainer &m_providers;
    ScriptOrigin m_origin;
    bool m_saving = false;
};

} // namespace hl
