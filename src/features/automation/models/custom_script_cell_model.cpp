/*
 * Maps one stored script cell between its database row and the model. CustomScriptModel::fromJson
 * calls the reading side for each nested cell, so one malformed cell makes the whole script fail
 * to load.
 */
#include "features/automation/models/custom_script_cell_model.h"

#include "base/error/app_exception.h"
#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

namespace hl {

CustomScriptCellModel CustomScriptCellModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("custom_script_cells row"));
    CustomScriptCellModel cell;
    cell.id = reader.id(u"id");
    cell.scriptId = reader.id(u"script_id");
    // The order has no default because 0 is a real place: a cell without one would pass for the
    // first cell of its script.
    const std::optional<qint64> order = reader.optionalInteger(u"cell_order");
    if (!order)
        throw AppException(QStringLiteral("custom_script_cells row: cell_order is missing"));
    cell.cellOrder = int(*order);
    cell.codeContent = reader.textOrEmpty(u"code_content");
    cell.cellType = reader.optionalText(u"cell_type").value_or(QStringLiteral("python"));
    cell.createdAt = reader.dateTime(u"created_at");
    cell.updatedAt = reader.dateTime(u"updated_at");
    return cell;
}

// Writes the same seven keys fromJson reads, so defaults filled in on reading, such as the
// "python" type, are written out explicitly.
QJsonObject CustomScriptCellModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("script_id"), scriptId},
        {QStringLiteral("cell_order"), cellOrder},
        {QStringLiteral("code_content"), codeContent},
        {QStringLiteral("cell_type"), cellType},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
        {QStringLiteral("updated_at"), toIsoLocal(updatedAt)},
    };
}

} // namespace hl
