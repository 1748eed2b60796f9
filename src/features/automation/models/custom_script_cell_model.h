#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace hl {

// One `custom_script_cells` row: the code of one cell of a stored script.
struct CustomScriptCellModel
{
    QString id;
    QString scriptId;
    // The cell's 0-based place in its script.
    int cellOrder = 0;
    QString codeContent;
    QString cellType = QStringLiteral("python");
    QDateTime createdAt;
    QDateTime updatedAt;

    // "id", "script_id", "cell_order" and both times must be there; a missing code reads as empty and
    // a missing type as "python". Another shape throws AppException naming the column.
    static CustomScriptCellModel fromJson(const QJsonObject &row);
    // All seven columns, the times in local time with their offset.
    QJsonObject toJson() const;

    friend bool operator==(const CustomScriptCellModel &, const CustomScriptCellModel &) = default;
};

} // namespace hl
