#pragma once

#include "base/state/provider.h"
#include "features/automation/models/custom_script_draft.h"
#include "features/automation/models/custom_script_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The one way to stored scripts (`custom_scripts` with their cells, likes and usage rows). Every
// failure reaches the caller, after a console line, as an AppException whose message names the
// operation. Who may write is decided by the backend's row rules: only owners change or delete their
// scripts; a script and its cells are written together or not at all.
class CustomScriptRepository
{
public:
    explicit CustomScriptRepository(backend::SupabaseClient &client);

    // The user's own scripts and other users' public ones, newest first, each with its cells in cell
    // order and with whether this user likes it.
    QCoro::Task<QList<CustomScriptModel>> getAllAccessibleScripts(QString userId) const;
    // The scripts among `ids` the signed-in user may read, each with its cells in cell order, in no
    // particular order; ids that name no such script are left out. Counts and like flags are not read.
    QCoro::Task<QList<CustomScriptModel>> getReadableScripts(QStringList ids) const;
    // The new script as stored; its counts are 0 and it is not liked.
    QCoro::Task<CustomScriptModel> saveCustomScript(CustomScriptDraft draft, QString userId) const;
    // Replaces the script's columns and all of its cells; refused for a script of another user, and
    // then nothing changes. The result's counts are 0 and it is not liked.
    QCoro::Task<CustomScriptModel> updateCustomScript(QString scriptId, CustomScriptDraft draft,
                                                      QString userId) const;
    // Deletes the script with its cells; refused (and nothing deleted) for a script of another user.
    QCoro::Task<bool> deleteCustomScript(QString scriptId, QString userId) const;
    // True when the user now likes the script, false when the like was taken back.
    QCoro::Task<bool> toggleScriptLike(QString scriptId, QString userId) const;
    QCoro::Task<void> recordScriptUsage(QString scriptId, QString userId) const;

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

// The one CustomScriptRepository, over the container's backend client.
extern const Provider<std::shared_ptr<CustomScriptRepository>> customScriptRepositoryProvider;

} // namespace hl
