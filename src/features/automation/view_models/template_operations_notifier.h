#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/notifier_provider.h"
#include "features/automation/models/automation_template_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace hl {

class AutomationTemplateRepo;
class CustomScriptRepository;
struct ScriptNode;

// Loads a template into scenario nodes and saves nodes as a new template. The state is loading while
// an operation runs and holds the failure of the last one; operations answer none on failure and
// never throw.
class TemplateOperationsNotifier : public AsyncNotifier<EmptyValue>
{
public:
    // The template's nodes, with the owners `viewerId` can trust (see trustedTemplateNodes); its use
    // is recorded first.
    QCoro::Task<std::optional<QList<std::shared_ptr<ScriptNode>>>>
    loadTemplate(QString id, std::optional<QString> viewerId);
    // A public template names only the public scripts its nodes came from (nodesForPublicTemplate).
    QCoro::Task<std::optional<AutomationTemplateModel>>
    saveTemplate(QString creatorId, std::optional<QString> description, bool isPublic, QString name,
                 QList<std::shared_ptr<ScriptNode>> nodes, QString shareLevel);
    // The text of the last failure, none after a success.
    std::optional<QString> lastError() const;
    // The last failure itself, none after a success.
    std::exception_ptr lastFailure() const { return state().hasError() ? state().error() : nullptr; }

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    std::shared_ptr<AutomationTemplateRepo> m_repository;
    std::shared_ptr<CustomScriptRepository> m_scripts;
};

extern const NotifierProvider<TemplateOperationsNotifier> templateOperationsProvider;

} // namespace hl
