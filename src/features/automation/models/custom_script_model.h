#pragma once

#include "features/automation/models/custom_script_cell_model.h"
#include "features/automation/models/script_access.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// One `custom_scripts` row with its cells: a stored script a user keeps, shares and adds to scenarios.
// Never changed once built; a changed like is a new model (withLikeToggled).
struct CustomScriptModel
{
    QString id;
    QString userId;
    QString name;
    std::optional<QString> description;
    bool isPublic = false;
    QString shareLevel = ScriptAccess::forkEditLevel;
    QDateTime createdAt;
    QDateTime updatedAt;
    // In the order the row delivered them.
    QList<CustomScriptCellModel> customScriptCells;
    qint64 likesCount = 0;
    qint64 usageCount = 0;
    bool isLikedByCurrentUser = false;

    // "id", "user_id", "name" and both times must be there; a missing share level reads as
    // "fork_edit", missing counts as 0, missing flags as false. Another shape throws AppException.
    static CustomScriptModel fromJson(const QJsonObject &row);
    // The eight columns of the table (not the cells, counts or like flag), the times in local time
    // with their offset.
    QJsonObject toJson() const;

    ScriptAccess access() const;
    bool canViewCode(const std::optional<QString> &userId) const { return access().canViewCode(userId); }
    bool canAddToScenario(const std::optional<QString> &userId) const
    {
        return access().canAddToScenario(userId);
    }
    // The code of each cell, in order.
    QStringList cellCodes() const;
    // The same script with the like flag inverted and the count one higher or lower.
    CustomScriptModel withLikeToggled() const;

    friend bool operator==(const CustomScriptModel &, const CustomScriptModel &) = default;
};

} // namespace hl
