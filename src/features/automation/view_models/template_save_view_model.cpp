/*
 * Prepares a template save for the signed-in user and turns its result into a message for display.
 * saveTemplate() requires a user, tidies the texts and hands the work to the notifier behind
 * templateOperationsProvider, whose loading state isSaving() reads and savingChanged() announces.
 * The two helpers that take a node list only inspect it.
 */
#include "features/automation/view_models/template_save_view_model.h"

#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/automation/models/script_node.h"
#include "features/automation/view_models/template_operations_notifier.h"

namespace hl {

TemplateSaveViewModel::TemplateSaveViewModel(ProviderContainer &providers, QObject *parent)
    : QObject(parent), m_providers(providers)
{
    // The signal carries the loading flag as read at that moment, so it can repeat the value it
    // sent before.
    m_operations = providers.watch(templateOperationsProvider, [this] { Q_EMIT savingChanged(isSaving()); });
}

bool TemplateSaveViewModel::isSaving() const
{
    return m_providers.read(templateOperationsProvider).isLoading();
}

QStringList TemplateSaveViewModel::privateScriptsIn(const QList<std::shared_ptr<ScriptNode>> &nodes) const
{
    const std::optional<backend::User> user = currentUser(m_providers);
    if (!user)
        return {};
    QStringList names;
    for (const std::shared_ptr<ScriptNode> &node : nodes) {
        // A node without cells has no code to reveal. Names are not made unique, so two nodes of
        // one private script list its name twice.
        if (!node->customScriptCells.isEmpty() && !node->hidesCodeFrom(user->id()) &&
            !node->access().isOpenToAll())
            names.append(node->name);
    }
    return names;
}

int TemplateSaveViewModel::connectionCount(const QList<std::shared_ptr<ScriptNode>> &nodes)
{
    int count = 0;
    // A link entered in the lists of both its nodes counts twice: lists of 2 and 1 entries give 3.
    for (const std::shared_ptr<ScriptNode> &node : nodes)
        count += int(node->connections.size());
    return count;
}

QCoro::Task<TemplateSaveOutcome> TemplateSaveViewModel::saveTemplate(QString name,
                                                                     std::optional<QString> description,
                                                                     bool isPublic, QString shareLevel,
                                                                     QList<std::shared_ptr<ScriptNode>> nodes)
{
    const std::optional<backend::User> user = currentUser(m_providers);
    if (!user)
        co_return TemplateSaveOutcome{.saved = std::nullopt,
                                      .message = QStringLiteral("로그인이 필요합니다")};
    if (description && description->trimmed().isEmpty())
        description.reset();
    else if (description)
        description = description->trimmed();
    TemplateOperationsNotifier *operations = m_providers.notifier(templateOperationsProvider);
    // The provider hands out a plain pointer. This shared one keeps the notifier alive across the
    // await, after which lastError() is still read from it.
    const auto guard = operations->shared_from_this();
    std::optional<AutomationTemplateModel> saved = co_await operations->saveTemplate(
        user->id(), description, isPublic, name.trimmed(), std::move(nodes), std::move(shareLevel));
    if (!saved) {
        // The server's own words are for the log; the user reads the product's.
        printWarning(QStringLiteral("Template save failed: ") +
                     operations->lastError().value_or(QStringLiteral("no error recorded")));
        co_return TemplateSaveOutcome{.saved = std::nullopt,
                                      .message =
                                          QStringLiteral("템플릿 저장에 실패했습니다. 다시 시도해 주세요.")};
    }
    // The name comes from the stored template that was returned, not from the argument.
    co_return TemplateSaveOutcome{
        .saved = saved, .message = QStringLiteral("Template \"%1\" saved successfully!").arg(saved->name)};
}

} // namespace hl

#include "moc_template_save_view_model.cpp"
