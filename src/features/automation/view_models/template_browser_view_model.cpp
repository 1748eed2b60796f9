/*
 * Drives the template browser's three tabs by passing requests to the list providers and relaying
 * their changes as signals; the lists themselves stay in the providers. Searches, paging and
 * retries are started and left to run, and their results arrive through the watches. Loading a
 * template with hidden code takes two calls: questionBeforeLoading() gives a question that carries
 * a consent, and loadTemplate() checks that consent against the nodes it has just fetched. Likes
 * and deletes are awaited and end in a notice for the message bar.
 */
#include "features/automation/view_models/template_browser_view_model.h"

#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/automation_template_repo.h"
#include "features/automation/repo/custom_script_repository.h"
#include "features/automation/view_models/template_node_owners.h"
#include "features/automation/view_models/template_operations_notifier.h"

#include <exception>
#include <utility>

namespace hl {

namespace {

// The lists keep their failures in their state; this line is for what escapes them.
const QString loadFailure = QStringLiteral("Template list load failed: ");

// Turns typed text into a search argument: "  farm " gives "farm", and spaces alone give none,
// which loads the list unfiltered.
std::optional<QString> searchOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The nodes of the template's document that would run code the user may not read, with the owners
// the user can trust. A document that cannot be read or checked hides nothing here; loading it fails
// on its own.
QCoro::Task<QList<std::shared_ptr<ScriptNode>>> hiddenNodes(AutomationTemplateModel model,
                                                            std::optional<QString> userId,
                                                            std::shared_ptr<CustomScriptRepository> scripts)
{
    QList<std::shared_ptr<ScriptNode>> hidden;
    try {
        for (const std::shared_ptr<ScriptNode> &node :
             co_await trustedTemplateNodes(std::move(model), userId, std::move(scripts))) {
            if (node->awaitsConsentFrom(userId))
                hidden.append(node);
        }
    } catch (const std::exception &) {
    }
    co_return hidden;
}

// loadTemplate() picks between these two texts: this one when the consent agrees to nothing, the
// next when the user did agree but to something else than what was fetched.
const QString refusedUnasked = QStringLiteral(
    "Failed to load template: the template's code is hidden; it is loaded only when you agree to run it.");
const QString changedSinceAsked =
    QStringLiteral("The template changed after you agreed to run its hidden code: please decide again.");

} // namespace

TemplateBrowserViewModel::TemplateBrowserViewModel(ProviderContainer &providers, QObject *parent)
    : QObject(parent), m_providers(providers)
{
    // A change of user emits nothing here; signedInUserId() looks the user up at the time of each
    // call.
    m_auth = providers.watch(authStateProvider, [] {});
    m_public = providers.watch(publicTemplatesProvider, [this] { Q_EMIT publicChanged(); });
    m_mine = providers.watch(myTemplatesProvider, [this] { Q_EMIT myChanged(); });
    m_popular = providers.watch(popularTemplatesProvider, [this] { Q_EMIT popularChanged(); });
}

std::optional<QString> TemplateBrowserViewModel::signedInUserId() const
{
    const std::optional<backend::User> user = currentUser(m_providers);
    if (!user)
        return std::nullopt;
    return user->id();
}

const TemplateListState &TemplateBrowserViewModel::publicState() const
{
    return m_providers.notifier(publicTemplatesProvider)->state();
}

const TemplateListState &TemplateBrowserViewModel::myState() const
{
    return m_providers.notifier(myTemplatesProvider)->state();
}

// Returned by value, unlike the two states above: the popular list is read from its provider and
// renewed with refresh(), not through a notifier's load call.
AsyncValue<QList<AutomationTemplateModel>> TemplateBrowserViewModel::popularState() const
{
    return m_providers.read(popularTemplatesProvider);
}

void TemplateBrowserViewModel::open()
{
    // The flag asks for the list from its first page. Both loads run side by side and open()
    // returns before they end; the popular list is not requested here.
    spawn(m_providers.notifier(publicTemplatesProvider)->loadTemplates(true), loadFailure);
    spawn(m_providers.notifier(myTemplatesProvider)->loadMyTemplates(), loadFailure);
}

void TemplateBrowserViewModel::performSearch(TemplateTab tab, const QString &text)
{
    if (tab == TemplateTab::Public)
        spawn(m_providers.notifier(publicTemplatesProvider)->loadTemplates(true, searchOf(text)),
              loadFailure);
    else if (tab == TemplateTab::Mine)
        spawn(m_providers.notifier(myTemplatesProvider)->loadMyTemplates(searchOf(text)), loadFailure);
}

void TemplateBrowserViewModel::loadMore()
{
    // Called without the restart flag and without a text, so the notifier goes on from the page
    // and search it holds.
    spawn(m_providers.notifier(publicTemplatesProvider)->loadTemplates(), loadFailure);
}

void TemplateBrowserViewModel::retry(TemplateTab tab)
{
    // The first two lists are requested with the same arguments as in open(), so a retry passes no
    // search text.
    if (tab == TemplateTab::Public)
        spawn(m_providers.notifier(publicTemplatesProvider)->loadTemplates(true), loadFailure);
    else if (tab == TemplateTab::Mine)
        spawn(m_providers.notifier(myTemplatesProvider)->loadMyTemplates(), loadFailure);
    else
        m_providers.refresh(popularTemplatesProvider);
}

QCoro::Task<std::optional<HiddenCodeQuestion>>
TemplateBrowserViewModel::questionBeforeLoading(AutomationTemplateModel model)
{
    // The container outlives the browser, so the names are looked up even if the browser goes.
    ProviderContainer &providers = m_providers;
    const std::shared_ptr<AutomationTemplateRepo> templates = providers.read(automationTemplateRepoProvider);
    // Asked about the template as stored now, which a question asked again after a change must see; one
    // that cannot be read hides nothing here, and loading it fails on its own.
    std::optional<AutomationTemplateModel> stored;
    try {
        stored = co_await templates->getTemplate(model.id);
    } catch (const std::exception &) {
    }
    // Covers both a failed read and an answer without a template. No question therefore does not
    // mean that the template can be loaded.
    if (!stored)
        co_return std::nullopt;
    const QList<std::shared_ptr<ScriptNode>> hidden =
        co_await hiddenNodes(*stored, signedInUserId(), providers.read(customScriptRepositoryProvider));
    if (hidden.isEmpty())
        co_return std::nullopt;
    QList<HiddenCodeQuestion::Script> scripts;
    // Authors are looked up one after another, which keeps the scripts in document order. Two
    // hidden scripts by one author give two entries.
    for (const std::shared_ptr<ScriptNode> &node : hidden) {
        const QString author = co_await HiddenCodeQuestion::authorOf(providers, node->userId);
        scripts.append({node->name, author});
    }
    HiddenCodeQuestion question = HiddenCodeQuestion::aboutTemplate(stored->name, scripts);
    // Built from the same nodes the question names, so accepting agrees to exactly those. The
    // caller hands it back to loadTemplate(), which compares it with a later fetch.
    question.consent = HiddenCodeConsent(hidden);
    co_return question;
}

// The notice must point to a live object until the task ends, since it is written after the await.
// It is filled in for a load and for a refusal, but left untouched when the task throws.
QCoro::Task<std::optional<TemplateLoadResult>>
TemplateBrowserViewModel::loadTemplate(AutomationTemplateModel model, HiddenCodeConsent consent,
                                       TemplateLoadNotice *notice)
{
    ProviderContainer &providers = m_providers;
    const std::optional<QString> userId = signedInUserId();
    TemplateOperationsNotifier *operations = providers.notifier(templateOperationsProvider);
    // Holds the notifier through the await, because lastFailure() is read from it afterwards.
    const auto guard = operations->shared_from_this();
    std::optional<QList<std::shared_ptr<ScriptNode>>> nodes =
        co_await operations->loadTemplate(model.id, userId);
    if (!nodes) {
        // Thrown on, for the caller's words: the server's own message goes to the log, not the bar.
        if (const std::exception_ptr failure = operations->lastFailure())
            std::rethrow_exception(failure);
        throw AppException(QStringLiteral("Template load failed"));
    }
    // What runs is what the user agreed to: hidden code that differs from what they were asked about
    // (the template, or a script it names, changed meanwhile) loads only once they agree to it.
    for (const std::shared_ptr<ScriptNode> &node : *nodes) {
        if (!node->awaitsConsentFrom(userId))
            continue;
        // One uncovered node refuses the whole template: with three nodes and the second not
        // covered, none is handed out, even if the first was just marked as accepted. askAgain
        // tells the caller that a new question may help.
        if (!consent.covers(*node)) {
            *notice = {.notice =
                           Notice::failure(consent.agreesToNothing() ? refusedUnasked : changedSinceAsked),
                       .askAgain = true};
            co_return std::nullopt;
        }
        node->hiddenCodeAccepted = true;
    }
    *notice = {.notice =
                   Notice::success(QStringLiteral("Template \"%1\" loaded successfully").arg(model.name))};
    // The model is moved out here, so the notice above has to take its name first. It is the
    // caller's copy, while the nodes come from the fetch made here.
    co_return TemplateLoadResult{.templateModel = std::move(model), .nodes = std::move(*nodes)};
}

QCoro::Task<std::optional<Notice>> TemplateBrowserViewModel::toggleLike(TemplateTab tab,
                                                                        AutomationTemplateModel model)
{
    if (!signedInUserId())
        co_return std::nullopt;
    ProviderContainer &providers = m_providers;
    // Taken before the request, as the closing message depends on the old state: a template that
    // was liked reports "Removed from favorites".
    const bool wasLiked = model.isLikedByCurrentUser;
    bool ok = false;
    if (tab == TemplateTab::Mine) {
        ok = co_await providers.notifier(myTemplatesProvider)->toggleLike(model.id);
    } else {
        // The popular tab has no like call of its own and goes through the public notifier. Its
        // list is then refreshed whether or not the request succeeded.
        ok = co_await providers.notifier(publicTemplatesProvider)->toggleLike(model.id);
        if (tab == TemplateTab::Popular)
            providers.refresh(popularTemplatesProvider);
    }
    if (!ok) {
        printWarning(QStringLiteral("Template like toggle failed: ") + model.id);
        co_return Notice::failure(QStringLiteral("Failed to update like status"));
    }
    co_return Notice::success(wasLiked ? QStringLiteral("Removed from favorites")
                                       : QStringLiteral("Added to favorites"));
}

// A returned notice means no, and none means the signed-in user created the template.
// deleteTemplate() does not ask this again, so the check belongs before it.
std::optional<Notice> TemplateBrowserViewModel::refusalToDelete(const AutomationTemplateModel &model) const
{
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        return Notice::failure(QString());
    if (model.createdBy != *userId)
        return Notice::failure(QStringLiteral("You can only delete your own templates"));
    return std::nullopt;
}

QCoro::Task<Notice> TemplateBrowserViewModel::deleteTemplate(TemplateTab tab, AutomationTemplateModel model)
{
    ProviderContainer &providers = m_providers;
    bool ok = false;
    if (tab == TemplateTab::Mine) {
        ok = co_await providers.notifier(myTemplatesProvider)->deleteTemplate(model.id);
    } else {
        // The other tabs delete through the repository, which reports failure by throwing, where
        // the notifier above gives a bool. Setting ok after the await brings both to the same
        // form.
        const std::shared_ptr<AutomationTemplateRepo> repository =
            providers.read(automationTemplateRepoProvider);
        try {
            co_await repository->deleteTemplate(model.id);
            ok = true;
        } catch (const std::exception &) {
            // ok stays false, and the notice below tells the user.
            printWarning(QStringLiteral("Error deleting template: ") + errorText(std::current_exception()));
        }
        // Unlike the own list's notifier, the repository is not asked to update any list, so the
        // tab's list is requested anew, and only after a successful delete.
        if (ok && tab == TemplateTab::Public)
            spawn(providers.notifier(publicTemplatesProvider)->loadTemplates(true), loadFailure);
        else if (ok)
            providers.refresh(popularTemplatesProvider);
    }
    if (!ok)
        co_return Notice::failure(QStringLiteral("Failed to delete template"));
    co_return Notice::success(QStringLiteral("Template \"%1\" deleted successfully").arg(model.name));
}

} // namespace hl

#include "moc_template_browser_view_model.cpp"
