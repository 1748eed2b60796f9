/*
 * Stores the editor's cells in the script repository, as a new script or over the one they came
 * from, and words the result for the user. A dialog first asks refusalToSave() and
 * currentSharing(), then passes the user's choice to save(). That method guards against a second
 * save and drops blank cells, and store() picks update or new and talks to the repository.
 * Repository failures come back as an outcome without a script, not as an exception.
 */
#include "features/automation/view_models/script_cloud_save_view_model.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/automation/repo/custom_script_repository.h"
#include "features/automation/view_models/custom_script_view_model.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <utility>

namespace hl {

namespace {

std::optional<QString> signedInId(ProviderContainer &providers)
{
    const std::optional<backend::User> user = currentUser(providers);
    if (!user)
        return std::nullopt;
    return user->id();
}

} // namespace

ScriptCloudSaveViewModel::ScriptCloudSaveViewModel(ProviderContainer &providers, ScriptOrigin origin,
                                                   QObject *parent)
    : QObject(parent), m_providers(providers), m_origin(std::move(origin))
{
}

bool ScriptCloudSaveViewModel::isOwner() const
{
    const std::optional<QString> userId = signedInId(m_providers);
    // The first test matters: two empty optionals compare equal, so without it a signed-out user
    // would own a script that has no owner.
    return userId && m_origin.ownerId == userId;
}

QCoro::Task<std::optional<ScriptSharing>> ScriptCloudSaveViewModel::currentSharing() const
{
    if (!isExistingServerScript() || !isOwner())
        co_return std::nullopt;
    const std::shared_ptr<CustomScriptRepository> repository =
        m_providers.read(customScriptRepositoryProvider);
    // Taken into the coroutine before the await, so the fallback does not need the view model once
    // the repository answers.
    const ScriptSharing known = m_origin.sharing;
    const QStringList ids(*m_origin.originalScriptId);
    try {
        const QList<CustomScriptModel> stored = co_await repository->getReadableScripts(ids);
        // An empty answer means the script was not among the readable ones; like a failed read, it
        // falls through to the sharing the scenario knew.
        if (!stored.isEmpty()) {
            ScriptSharing sharing;
            sharing.isPublic = stored.first().isPublic;
            sharing.shareLevel = stored.first().shareLevel;
            co_return sharing;
        }
    } catch (const std::exception &) {
        qCWarning(logArea()).noquote()
            << QStringLiteral("Sharing of the stored script not read, the scenario's is used: ") +
                   errorText(std::current_exception());
    }
    co_return known;
}

std::optional<QString> ScriptCloudSaveViewModel::refusalToSave(const QStringList &cells) const
{
    if (!signedInId(m_providers))
        return QStringLiteral("로그인이 필요합니다.");
    // One cell with code is enough: a blank cell beside "x = 1" passes, while two cells of spaces
    // and line breaks are refused.
    const bool hasCode = std::any_of(cells.begin(), cells.end(),
                                     [](const QString &code) { return !code.trimmed().isEmpty(); });
    if (!hasCode)
        return QStringLiteral("실행할 코드를 입력해주세요.");
    return std::nullopt;
}

void ScriptCloudSaveViewModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged(saving);
}

QCoro::Task<ScriptCloudSaveOutcome> ScriptCloudSaveViewModel::save(ScriptSaveChoice choice, QStringList cells)
{
    ProviderContainer &providers = m_providers;
    const std::optional<QString> userId = signedInId(providers);
    if (!userId)
        co_return ScriptCloudSaveOutcome{std::nullopt, QStringLiteral("로그인이 필요합니다.")};
    // Nothing suspends between this test and setSaving(true), and the flag is set before its
    // signal goes out, so a save started from a savingChanged handler is refused too.
    if (m_saving)
        co_return ScriptCloudSaveOutcome{std::nullopt, QStringLiteral("The script is being saved already.")};
    // Only cells with code are stored, as they were typed; blank ones stay in the editor alone.
    cells.removeIf([](const QString &code) { return code.trimmed().isEmpty(); });
    const QPointer<ScriptCloudSaveViewModel> self(this);
    setSaving(true);
    const ScriptCloudSaveOutcome outcome = co_await store(std::move(choice), std::move(cells), *userId);
    // The editor may close while the request runs; the outcome is still returned, but the flag is
    // touched only if the view model is there.
    if (self)
        self->setSaving(false);
    co_return outcome;
}

QCoro::Task<ScriptCloudSaveOutcome> ScriptCloudSaveViewModel::store(ScriptSaveChoice choice, QStringList cells,
                                                                    QString userId)
{
    ProviderContainer &providers = m_providers;
    // Asking for an update is not enough. With isUpdate true but another user's id as owner, this
    // is false and the cells are saved as a new script of the signed-in user. When true, scriptId
    // is known to hold a value.
    const bool update = choice.isUpdate && isExistingServerScript() && isOwner();
    const std::optional<QString> scriptId = m_origin.originalScriptId;
    const CustomScriptDraft draft{.name = choice.name,
                                  .description = choice.description,
                                  .isPublic = choice.isPublic,
                                  .shareLevel = choice.shareLevel,
                                  .cells = std::move(cells)};
    const std::shared_ptr<CustomScriptRepository> repository = providers.read(customScriptRepositoryProvider);
    try {
        CustomScriptModel saved;
        if (update)
            saved = co_await repository->updateCustomScript(*scriptId, draft, userId);
        else
            saved = co_await repository->saveCustomScript(draft, userId);
        // The library lists it from now on.
        spawn(providers.notifier(customScriptViewModelProvider)->loadAllAccessibleScripts(userId),
              QStringLiteral("Error reloading scripts: "));
        // The list reload above is not awaited, so the answer does not wait for it. For a script
        // named "A" the text reads "A이(가) 성공적으로 업데이트되었습니다!" after an update, with "저장" in its
        // place for a new one.
        co_return ScriptCloudSaveOutcome{saved,
                                         saved.name + QStringLiteral("이(가) 성공적으로 ") +
                                             (update ? QStringLiteral("업데이트") : QStringLiteral("저장")) +
                                             QStringLiteral("되었습니다!")};
    } catch (const std::exception &) {
        co_return ScriptCloudSaveOutcome{std::nullopt, QStringLiteral("저장 중 오류가 발생했습니다: ") +
                                                           errorText(std::current_exception())};
    }
}

} // namespace hl

#include "moc_script_cloud_save_view_model.cpp"
