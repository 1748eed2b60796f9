/*
 * Holds the list of stored scripts as this notifier's state and passes each operation on a script
 * to the repository. Saving, updating, deleting and recording usage take one path: call the
 * repository, print a failure and stop there, or go on to reload the whole list through
 * loadAllAccessibleScripts. That reload puts its own error into the state, so it cannot turn a
 * finished operation into a failed one. Toggling a like leaves the list alone.
 */
#include "features/automation/view_models/custom_script_view_model.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/automation/repo/custom_script_repository.h"

#include <exception>
#include <utility>

namespace hl {

namespace {

// Call it only inside a catch block: elsewhere std::current_exception() is null and there is no
// error to describe.
void printFailure(const QString &prefix)
{
    printWarning(prefix + errorText(std::current_exception()));
}

} // namespace

QCoro::Task<QList<CustomScriptModel>> CustomScriptViewModel::build()
{
    m_repository = ref().read(customScriptRepositoryProvider);
    co_return QList<CustomScriptModel>();
}

QCoro::Task<void> CustomScriptViewModel::loadAllAccessibleScripts(QString userId)
{
    const auto guard = keepAlive();
    setLoading();
    try {
        // The local shared_ptr keeps the repository alive across the suspension, even if build()
        // assigns m_repository anew in the meantime. The other operations do the same.
        const std::shared_ptr<CustomScriptRepository> repository = this->repository();
        setData(co_await repository->getAllAccessibleScripts(std::move(userId)));
    } catch (...) {
        setError(std::current_exception());
    }
}

QCoro::Task<std::optional<CustomScriptModel>> CustomScriptViewModel::saveCustomScript(CustomScriptDraft draft,
                                                                                      QString userId)
{
    const auto guard = keepAlive();
    std::optional<CustomScriptModel> saved;
    try {
        const std::shared_ptr<CustomScriptRepository> repository = this->repository();
        // userId is not moved here because the reload below still needs it.
        saved = co_await repository->saveCustomScript(std::move(draft), userId);
    } catch (...) {
        printFailure(QStringLiteral("Error in saveCustomScript: "));
        co_return std::nullopt;
    }
    // Stands after the catch so that it runs only when the save went through. The caller gets the
    // saved script even if this reload ends in an error state.
    co_await loadAllAccessibleScripts(std::move(userId));
    co_return saved;
}

QCoro::Task<std::optional<CustomScriptModel>>
CustomScriptViewModel::updateCustomScript(QString scriptId, CustomScriptDraft draft, QString userId)
{
    const auto guard = keepAlive();
    std::optional<CustomScriptModel> updated;
    try {
        const std::shared_ptr<CustomScriptRepository> repository = this->repository();
        updated = co_await repository->updateCustomScript(std::move(scriptId), std::move(draft), userId);
    } catch (...) {
        printFailure(QStringLiteral("Error in updateCustomScript: "));
        co_return std::nullopt;
    }
    co_await loadAllAccessibleScripts(std::move(userId));
    co_return updated;
}

QCoro::Task<bool> CustomScriptViewModel::deleteCustomScript(QString scriptId, QString userId)
{
    const auto guard = keepAlive();
    bool deleted = false;
    try {
        const std::shared_ptr<CustomScriptRepository> repository = this->repository();
        deleted = co_await repository->deleteCustomScript(std::move(scriptId), userId);
    } catch (...) {
        printFailure(QStringLiteral("Error in deleteCustomScript: "));
        co_return false;
    }
    // The repository can also answer false without throwing; that is handed back without a reload.
    if (deleted)
        co_await loadAllAccessibleScripts(std::move(userId));
    co_return deleted;
}

QCoro::Task<bool> CustomScriptViewModel::toggleScriptLike(QString scriptId, QString userId)
{
    const auto guard = keepAlive();
    try {
        const std::shared_ptr<CustomScriptRepository> repository = this->repository();
        co_return co_await repository->toggleScriptLike(std::move(scriptId), std::move(userId));
    } catch (...) {
        printFailure(QStringLiteral("Error in toggleScriptLike: "));
        // Passed on because false is a real answer here: the caller would read it as "no longer
        // liked".
        throw;
    }
}

QCoro::Task<void> CustomScriptViewModel::recordScriptUsage(QString scriptId, QString userId)
{
    const auto guard = keepAlive();
    try {
        const std::shared_ptr<CustomScriptRepository> repository = this->repository();
        co_await repository->recordScriptUsage(std::move(scriptId), userId);
    } catch (...) {
        printFailure(QStringLiteral("Error in recordScriptUsage: "));
        co_return;
    }
    co_await loadAllAccessibleScripts(std::move(userId));
}

std::shared_ptr<CustomScriptRepository> CustomScriptViewModel::repository()
{
    // Covers an operation that is called before build() has run.
    if (!m_repository)
        m_repository = ref().read(customScriptRepositoryProvider);
    return m_repository;
}

const NotifierProvider<CustomScriptViewModel> customScriptViewModelProvider;

} // namespace hl
