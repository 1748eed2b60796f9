/*
 * Converts board posts between backend rows and BoardModel, and derives the two texts a post is
 * shown with. Reading and writing are deliberately not mirror images: fromJson takes in fields
 * that toJson leaves out.
 */
#include "features/board/models/board_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonValue>

namespace hl {

// The extern declaration in the header gives this const list external linkage; a const at
// namespace scope would otherwise be private to this file.
const QStringList tabs{
    QStringLiteral("🏠홈"),           QStringLiteral("🔥인기"),
    QStringLiteral("🆓자유게시판"),   QStringLiteral("📈주식갤러리"),
    QStringLiteral("🏢부동산갤러리"), QStringLiteral("🗨️허언증갤러리"),
};

BoardModel BoardModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("boards row"));
    return BoardModel{
        .id = reader.optionalId(u"id"),
        .title = reader.text(u"title"),
        .boardName = reader.text(u"board_name"),
        .content = reader.list(u"content"),
        .creatorId = reader.optionalText(u"creator_id"),
        .isAnonymous = reader.flag(u"is_anonymous"),
        .anonymousName = reader.optionalText(u"anonymous_name"),
        .likeCount = reader.count(u"like_count"),
        .commentCount = reader.count(u"comment_count"),
        .createdAt = reader.dateTime(u"created_at"),
        .updatedAt = reader.dateTime(u"updated_at"),
        .isMine = reader.flag(u"is_mine"),
    };
}

QJsonObject BoardModel::toJson() const
{
    // An alias left over on a post that is not anonymous is written as null, so the row never
    // reveals it.
    return QJsonObject{
        {QStringLiteral("title"), title},
        {QStringLiteral("board_name"), boardName},
        {QStringLiteral("content"), content},
        {QStringLiteral("creator_id"), nullableJson(creatorId)},
        {QStringLiteral("is_anonymous"), isAnonymous},
        {QStringLiteral("anonymous_name"), nullableJson(isAnonymous ? anonymousName : std::nullopt)},
        {QStringLiteral("like_count"), likeCount},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
        {QStringLiteral("updated_at"), toIsoString(updatedAt)},
    };
}

QString BoardModel::firstText() const
{
    for (const QJsonValue &op : content) {
        // Embeds such as images hold an object under "insert" and are passed over; the first
        // string ends the search.
        const QJsonValue insert = op.toObject().value(QStringLiteral("insert"));
        if (insert.isString())
            return insert.toString().trimmed();
    }
    return {};
}

QString BoardModel::authorLabel(const QString &userName) const
{
    if (!isAnonymous)
        return userName;
    // An empty alias counts as none, so the label is not blank.
    return anonymousName && !anonymousName->isEmpty() ? *anonymousName : QStringLiteral("익명");
}

} // namespace hl
