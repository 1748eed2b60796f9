/*
 * Runs the two template operations, load and save, as coroutines that report through one notifier
 * state: loading at the start, then either data or the caught exception. build() supplies the
 * repositories both of them use, so it has to run first. Loading passes the stored nodes through
 * trustedTemplateNodes, and saving a public template passes its nodes through
 * nodesForPublicTemplate.
 */
#include "features/automation/view_models/template_operations_notifier.h"

#include "base/error/app_exception.h"
#include "features/automation/models/automation_template_builder.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/automation_template_repo.h"
#include "features/automation/repo/custom_script_repository.h"
#include "features/automation/view_models/public_template_nodes.h"
#include "features/automation/view_models/template_node_owners.h"

#include <exception>
#include <utility>

namespace hl {

QCoro::Task<EmptyValue> TemplateOperationsNotifier::build()
{
    m_repository = ref().watch(automationTemplateRepoProvider);
    m_scripts = ref().watch(customScriptRepositoryProvider);
    co_return EmptyValue{};
}

std::optional<QString> TemplateOperationsNotifier::lastError() const
{
    if (!state().hasError())
        return std::nullopt;
    return state().errorText();
}

QCoro::Task<std::optional<QList<std::shared_ptr<ScriptNode>>>>
TemplateOperationsNotifier::loadTemplate(QString id, std::optional<QString> viewerId)
{
    // Held until the coroutine ends, because setData() and setError() use this object after the
    // suspensions below.
    const auto guard = keepAlive();
    setLoading();
    try {
        // Local copies keep the same repositories in use for the whole load, even if build() runs
        // again and replaces the members during a suspension.
        const std::shared_ptr<AutomationTemplateRepo> repository = m_repository;
        const std::shared_ptr<CustomScriptRepository> scripts = m_scripts;
        const std::optional<AutomationTemplateModel> found = co_await repository->getTemplate(id);
        if (!found)
            throw AppException(QStringLiteral("Template not found"));
        // A failure to record the use fails the load too. A template whose nodes are then refused
        // has already been counted.
        co_await repository->recordTemplateUsage(id);
        QList<std::shared_ptr<ScriptNode>> nodes =
            co_await trustedTemplateNodes(*found, std::move(viewerId), scripts);
        setData(EmptyValue{});
        co_return nodes;
    } catch (...) {
        setError(std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<AutomationTemplateModel>>
TemplateOperationsNotifier::saveTemplate(QString creatorId, std::optional<QString> description, bool isPublic,
                                         QString name, QList<std::shared_ptr<ScriptNode>> nodes,
                                         QString shareLevel)
{
    const auto guard = keepAlive();
    setLoading();
    try {
        const std::shared_ptr<AutomationTemplateRepo> repository = m_repository;
        // Nodes of a template that is not public go to the builder as they were given.
        if (isPublic)
            nodes = co_await nodesForPublicTemplate(std::move(nodes), m_scripts);
        const AutomationTemplateModel model = AutomationTemplateBuilder::createFromScriptNodes(
            creatorId, description, isPublic, name, nodes, shareLevel);
        AutomationTemplateModel stored = co_await repository->createTemplate(model);
        setData(EmptyValue{});
        co_return stored;
    } catch (...) {
        setError(std::current_exception());
        co_return std::nullopt;
    }
}

const NotifierProvider<TemplateOperationsNotifier> templateOperationsProvider;

} // namespace hl
