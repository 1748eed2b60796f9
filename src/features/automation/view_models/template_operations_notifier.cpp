#include "features/automation/view_models/template_operations_notifier.h"

#include "base/error/app_exception.h"
#include "features/automation/models/automation_template_builder.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/automation_template_repo.h"

#include <exception>
#include <utility>

namespace hl {

QCoro::Task<EmptyValue> TemplateOperationsNotifier::build()
{
    m_repository = ref().watch(automationTemplateRepoProvider);
    co_return EmptyValue{};
}

std::optional<QString> TemplateOperationsNotifier::lastError() const
{
    if (!state().hasError())
        return std::nullopt;
    return state().errorText();
}

QCoro::Task<std::optional<QList<std::shared_ptr<ScriptNode>>>>
TemplateOperationsNotifier::loadTemplate(QString id)
{
    const auto guard = keepAlive();
    setLoading();
    try {
        const std::shared_ptr<AutomationTemplateRepo> repository = m_repository;
        const std::optional<AutomationTemplateModel> found = co_await repository->getTemplate(id);
        if (!found)
            throw AppException(QStringLiteral("Template not found"));
        co_await repository->recordTemplateUsage(id);
        QList<std::shared_ptr<ScriptNode>> nodes = found->toScriptNodes();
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
