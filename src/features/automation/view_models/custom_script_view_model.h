#pragma once

#include "base/state/async_notifier.h"
#include "base/state/provider.h"
#include "features/automation/models/custom_script_draft.h"
#include "features/automation/models/custom_script_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class CustomScriptRepository;

// The stored scripts the script browser lists, and every operation on stored scripts. Nothing is
// loaded until asked. Saves, updates, deletes and usage records reload the list when they went
// through; their failures are printed and answered with none or false (a like's failure is passed
// on), so a failure never passes for success.
class CustomScriptViewModel : public AsyncNotifier<QList<CustomScriptModel>>
{
public:
    // Never throws: a failed load becomes the state's error.
    QCoro::Task<void> loadAllAccessibleScripts(QString userId);
    QCoro::Task<std::optional<CustomScriptModel>> saveCustomScript(CustomScriptDraft draft, QString userId);
    QCoro::Task<std::optional<CustomScriptModel>> updateCustomScript(QString scriptId,
                                                                     CustomScriptDraft draft, QString userId);
    QCoro::Task<bool> deleteCustomScript(QString scriptId, QString userId);
    // The new like state; reloads nothing.
    QCoro::Task<bool> toggleScriptLike(QString scriptId, QString userId);
    // Never throws.
    QCoro::Task<void> recordScriptUsage(QString scriptId, QString userId);

protected:
    QCoro::Task<QList<CustomScriptModel>> build() override;

private:
    std::shared_ptr<CustomScriptRepository> repository();

    std::shared_ptr<CustomScriptRepository> m_repository;
};

// The stored scripts' view model; kept for the life of the container.
extern const NotifierProvider<CustomScriptViewModel> customScriptViewModelProvider;

} // namespace hl
