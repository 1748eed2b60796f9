/*
 * Fills a new AutomationTemplateModel from script nodes and the caller's details, leaving the id,
 * the counts and the like flag at their defaults.
 */
#include "features/automation/models/automation_template_builder.h"

#include <QDateTime>

namespace hl {

AutomationTemplateModel AutomationTemplateBuilder::createFromScriptNodes(
    const QString &creatorId, const std::optional<QString> &description, bool isPublic, const QString &name,
    const QList<std::shared_ptr<ScriptNode>> &nodes, const QString &shareLevel)
{
    AutomationTemplateModel model;
    model.name = name;
    model.description = description;
    model.createdBy = creatorId;
    model.isPublic = isPublic;
    model.shareLevel = shareLevel;
    // Creator, description and name go into the document as well as the columns, and the creator
    // decides which nodes' code is written.
    model.templateData = AutomationTemplateModel::fromScriptNodes(nodes, creatorId, description, name);
    model.createdAt = QDateTime::currentDateTime();
    model.updatedAt = QDateTime::currentDateTime();
    return model;
}

} // namespace hl
