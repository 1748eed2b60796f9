/*
 * Turns a space_files row into a SpaceFileInfo and defines the status and the text of a failed
 * entry.
 */
#include "features/spaces/models/space_file_info.h"

#include "base/json/json_row.h"

namespace hl {

const QString SpaceFileInfo::failedStatus = QStringLiteral("error");
const QString SpaceFileInfo::failedText = QStringLiteral("처리 실패");

SpaceFileInfo SpaceFileInfo::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("space_files row"));
    // A status the row does not carry stays unset, and an unset optional never equals a text, so
    // failed() is false for it.
    return {.fileId = reader.textOrEmpty(u"file_id"),
            .fileName = reader.textOrEmpty(u"file_name"),
            .fileExt = reader.textOrEmpty(u"file_ext"),
            .title = reader.optionalText(u"title"),
            .author = reader.optionalText(u"author"),
            .url = reader.optionalText(u"url"),
            .status = reader.optionalText(u"status")};
}

} // namespace hl
