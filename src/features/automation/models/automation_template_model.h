#pragma once

#include "features/automation/models/script_access.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace hl {

struct ScriptNode;

// One `automation_templates` row: a scenario saved for later loading, its nodes kept in the template
// document `templateData`. Never changed once built; a toggled like is a copy (copyWith).
struct AutomationTemplateModel
{
    QString id;
    QString name;
    std::optional<QString> description;
    QString templateVersion = QStringLiteral("1.0");
    QString createdBy;
    bool isPublic = false;
    QString shareLevel = ScriptAccess::privateLevel;
    QJsonObject templateData;
    qint64 likesCount = 0;
    qint64 usageCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    // No column: the repository marks the rows the signed-in user likes.
    bool isLikedByCurrentUser = false;

    // "id", "name", "created_by", "template_data" and both times must be there; another shape throws
    // AppException.
    static AutomationTemplateModel fromJson(const QJsonObject &row);
    // The twelve columns (not the like flag), times as ISO-8601 text of the stored time.
    QJsonObject toJson() const;

    // Only the like flag and the count change.
    AutomationTemplateModel copyWith(bool liked, qint64 likes) const;
    // Signed out sees nothing; the owner sees it, others only when it is public.
    bool canView(const std::optional<QString> &userId) const;
    // The entries of the document's "nodes" array.
    int nodeCount() const;

    // The template document of the nodes, in their order. A node whose code `creatorId` may not read
    // is written without its cells: hidden code never leaves its owner through a template.
    static QJsonObject fromScriptNodes(const QList<std::shared_ptr<ScriptNode>> &nodes,
                                       const QString &creatorId, const std::optional<QString> &description,
                                       const QString &name);
    // New nodes from the document, connected as it says; a node without an owner is `createdBy`'s. A
    // malformed document throws AppException. The owners are the document's claims: for a template of
    // another user, trustedTemplateNodes settles them.
    QList<std::shared_ptr<ScriptNode>> toScriptNodes() const;

    friend bool operator==(const AutomationTemplateModel &, const AutomationTemplateModel &) = default;
};

} // namespace hl
