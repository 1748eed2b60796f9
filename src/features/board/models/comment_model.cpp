/*
 * Converts comments between backend rows and CommentModel, and picks the name shown for the
 * author.
 */
#include "features/board/models/comment_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

namespace hl {

CommentModel CommentModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("comments row"));
    // Called only for their checks: the values are dropped, but a field that does not fit still
    // makes the whole read fail.
    reader.count(u"like_count");
    reader.flag(u"is_liked");
    return CommentModel{
        .id = reader.optionalId(u"id"),
        .boardId = reader.text(u"board_id"),
        .creatorId = reader.optionalText(u"creator_id"),
        .isAnonymous = reader.flag(u"is_anonymous"),
        .parentId = reader.optionalText(u"parent_id"),
        .content = reader.text(u"content"),
        .createdAt = reader.dateTime(u"created_at"),
        .anonymousName = reader.optionalText(u"anonymous_name"),
        .isMine = reader.flag(u"is_mine"),
    };
}

QJsonObject CommentModel::toJson() const
{
    // The alias is written only for an anonymous comment and is null otherwise, even if the model
    // still holds one. isMine stays out of the row, as does the id.
    return QJsonObject{
        {QStringLiteral("board_id"), boardId},
        {QStringLiteral("creator_id"), nullableJson(creatorId)},
        {QStringLiteral("is_anonymous"), isAnonymous},
        {QStringLiteral("parent_id"), nullableJson(parentId)},
        {QStringLiteral("content"), content},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
        {QStringLiteral("anonymous_name"), nullableJson(isAnonymous ? anonymousName : std::nullopt)},
    };
}

QString CommentModel::authorLabel(const QString &userName) const
{
    if (!isAnonymous)
        return userName;
    // An alias that is present but empty falls back to the default label too.
    return anonymousName && !anonymousName->isEmpty() ? *anonymousName : QStringLiteral("익명");
}

} // namespace hl
