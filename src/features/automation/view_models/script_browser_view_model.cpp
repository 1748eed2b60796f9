/*
 * Keeps a full script list and its searched view in step with the shared script provider, and runs
 * the card actions. The watch hands provider states to delivered(), which on a finished load
 * replaces m_all and rebuilds m_shown through filterScripts(). Actions go out through the
 * provider's notifier; a like edits both lists before its request ends, while a delete shows with
 * the next delivery. Adding takes two steps: the answer to questionBeforeAdding() goes into
 * addScriptToScenario() as a flag.
 */
#include "features/automation/view_models/script_browser_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/notice.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/automation/models/script_node.h"
#include "features/automation/view_models/custom_script_view_model.h"

#include <QPointer>

#include <exception>

namespace hl {

ScriptBrowserViewModel::ScriptBrowserViewModel(ProviderContainer &providers, QObject *parent)
    : QObject(parent), m_providers(providers)
{
    // Who is signed in decides what the cards offer; the watch keeps that known.
    m_auth = providers.watch(authStateProvider, [] {});
    m_scripts =
        providers.watch(customScriptViewModelProvider,
                        [this](const AsyncValue<QList<CustomScriptModel>> &state) { delivered(state); });
    // The list may already be loaded when the panel is made, so the present state is taken in
    // without waiting for a change.
    delivered(providers.read(customScriptViewModelProvider));
}

std::optional<QString> ScriptBrowserViewModel::signedInUserId() const
{
    const AsyncValue<std::optional<backend::User>> auth = m_providers.read(authStateProvider);
    if (!auth.hasValue() || !auth.value())
        return std::nullopt;
    return auth.value()->id();
}

QCoro::Task<void> ScriptBrowserViewModel::loadUserScripts()
{
    // Right after start-up the session may still be on its way.
    ProviderContainer &providers = m_providers;
    // Awaits the session instead of reading it as signedInUserId() does, which takes one still
    // loading for signed out. The scripts come back through the watch, not from this task.
    const std::optional<backend::User> user = co_await providers.future(authStateProvider);
    if (!user)
        co_return;
    co_await providers.notifier(customScriptViewModelProvider)->loadAllAccessibleScripts(user->id());
}

void ScriptBrowserViewModel::filterScripts(const QString &searchText)
{
    // Kept because delivered() runs the same search on the next list. An empty text is contained
    // in any name, so it shows the full list.
    m_searchText = searchText;
    const QString needle = searchText.toLower();
    QList<CustomScriptModel> shown;
    for (const CustomScriptModel &script : std::as_const(m_all)) {
        if (script.name.toLower().contains(needle))
            shown.append(script);
    }
    m_shown = std::move(shown);
    Q_EMIT shownScriptsChanged();
}

QCoro::Task<bool> ScriptBrowserViewModel::toggleLike(CustomScriptModel script)
{
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        co_return true;
    QPointer<ScriptBrowserViewModel> self(this);
    replaceShown(script.withLikeToggled());
    // The container outlives the panel, so the request is kept to its end even if the panel goes.
    CustomScriptViewModel *scripts = m_providers.notifier(customScriptViewModelProvider);
    try {
        co_await scripts->toggleScriptLike(script.id, *userId);
        co_return true;
    } catch (const std::exception &) {
        // The coroutine's own copy dates from before the flip, so putting it back undoes the like.
        // The panel may have gone during the request, hence the check.
        if (self)
            self->replaceShown(script);
        co_return false;
    }
}

QCoro::Task<bool> ScriptBrowserViewModel::deleteScript(CustomScriptModel script)
{
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        co_return false;
    co_return co_await m_providers.notifier(customScriptViewModelProvider)
        ->deleteCustomScript(script.id, *userId);
}

QCoro::Task<std::optional<HiddenCodeQuestion>>
ScriptBrowserViewModel::questionBeforeAdding(CustomScriptModel script)
{
    if (!script.access().runsHiddenCode(signedInUserId()))
        co_return std::nullopt;
    const QString author = co_await HiddenCodeQuestion::authorOf(m_providers, script.userId);
    co_return HiddenCodeQuestion::about(script.name, author, HiddenCodeQuestion::Step::Adding);
}

QCoro::Task<std::shared_ptr<ScriptNode>> ScriptBrowserViewModel::addScriptToScenario(CustomScriptModel script,
                                                                                     bool hiddenCodeAccepted)
{
    const std::optional<QString> userId = signedInUserId();
    // Worked out once, before the await, so the refusal and the mark on the node agree even if the
    // session changes meanwhile.
    const bool hidden = script.access().runsHiddenCode(userId);
    // A refusal, nothing to log: the user reads why.
    if (hidden && !hiddenCodeAccepted)
        throw NoticedFailure(Notice::failure(QStringLiteral(
                                 "The script's code is hidden; it is added only when you agree to run it.")),
                             nullptr);
    if (userId)
        co_await m_providers.notifier(customScriptViewModelProvider)->recordScriptUsage(script.id, *userId);
    std::shared_ptr<ScriptNode> node = ScriptNode::fromCustomScriptModel(script);
    // Set from hidden, not from the argument: a script the user may read, added with
    // hiddenCodeAccepted true, still gets false.
    node->hiddenCodeAccepted = hidden;
    co_return node;
}

void ScriptBrowserViewModel::delivered(const AsyncValue<QList<CustomScriptModel>> &state)
{
    m_state = state;
    // A loading or failed state leaves both lists as they are, so a reload does not empty the
    // panel; listeners still hear of it below.
    const bool fresh = !state.isLoading() && !state.hasError() && state.hasValue();
    if (fresh) {
        m_all = state.value();
        // Deleted scripts leave and new ones come, under the search in force.
        filterScripts(m_searchText);
    }
    Q_EMIT listStateChanged();
}

void ScriptBrowserViewModel::replaceShown(const CustomScriptModel &script)
{
    const auto sameId = [&script](const CustomScriptModel &other) {
        return other.id == script.id;
    };
    const auto shown = std::find_if(m_shown.begin(), m_shown.end(), sameId);
    if (shown == m_shown.end())
        return;
    *shown = script;
    // The full list holds its own copy; left unchanged, it would bring the old card back at the
    // next filterScripts().
    const auto all = std::find_if(m_all.begin(), m_all.end(), sameId);
    if (all != m_all.end())
        *all = script;
    Q_EMIT shownScriptsChanged();
}

} // namespace hl

#include "moc_script_browser_view_model.cpp"
