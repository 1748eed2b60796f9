/*
 * Maps a stored script between its database row and the model, and derives access rules, cell code
 * and like changes from it. Reading takes in more than writing gives back: the cells, counts and
 * like flag come with the row but are not among the columns toJson writes.
 */
#include "features/automation/models/custom_script_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonArray>

namespace hl {

CustomScriptModel CustomScriptModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("custom_scripts row"));
    CustomScriptModel script;
    script.id = reader.id(u"id");
    script.userId = reader.id(u"user_id");
    script.name = reader.text(u"name");
    script.description = reader.optionalText(u"description");
    script.isPublic = reader.flag(u"is_public");
    // This default differs from that of a template, which falls back to the private level.
    script.shareLevel = reader.optionalText(u"share_level").value_or(ScriptAccess::forkEditLevel);
    script.createdAt = reader.dateTime(u"created_at");
    script.updatedAt = reader.dateTime(u"updated_at");
    // An entry that is not an object becomes an empty one here, and the cell's fromJson then
    // throws for its missing id.
    for (const QJsonValue &cell : reader.optionalList(u"custom_script_cells").value_or(QJsonArray()))
        script.customScriptCells.append(CustomScriptCellModel::fromJson(cell.toObject()));
    script.likesCount = reader.count(u"likes_count");
    script.usageCount = reader.count(u"usage_count");
    script.isLikedByCurrentUser = reader.flag(u"is_liked_by_current_user");
    return script;
}

QJsonObject CustomScriptModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), nullableJson(description)},
        {QStringLiteral("is_public"), isPublic},
        {QStringLiteral("share_level"), shareLevel},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
        {QStringLiteral("updated_at"), toIsoLocal(updatedAt)},
    };
}

// Built anew from the current fields on each call; canViewCode and canAddToScenario both decide
// through it.
ScriptAccess CustomScriptModel::access() const
{
    return {.ownerId = userId, .isPublic = isPublic, .shareLevel = shareLevel};
}

// Follows the list as delivered; cellOrder is not consulted, so the row must bring its cells
// already sorted.
QStringList CustomScriptModel::cellCodes() const
{
    QStringList codes;
    codes.reserve(customScriptCells.size());
    for (const CustomScriptCellModel &cell : customScriptCells)
        codes.append(cell.codeContent);
    return codes;
}

CustomScriptModel CustomScriptModel::withLikeToggled() const
{
    CustomScriptModel toggled = *this;
    toggled.isLikedByCurrentUser = !isLikedByCurrentUser;
    // Tests the flag of this script, not the inverted one in the copy: liked with 5 becomes not
    // liked with 4, and toggling that again gives 5.
    toggled.likesCount += isLikedByCurrentUser ? -1 : 1;
    return toggled;
}

} // namespace hl
