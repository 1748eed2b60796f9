/*
 * Turns one JSON row into a typed mention or throws AppException naming the column that does not
 * fit, so a caller gets a complete value or none. The text columns are required, while the two
 * flags and the alias may be absent or null.
 */
#include "features/collab/models/mention_model.h"

#include "base/error/app_exception.h"
#include "base/time/iso_date_time_parser.h"

#include <QJsonValue>

namespace hl {

namespace {

QString requiredText(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    // toString() would turn a number or null into an empty text without complaint, so the type is
    // checked first. An empty string passes.
    if (!value.isString())
        throw AppException(QStringLiteral("The mention's ") + column +
                           QStringLiteral(" is missing or not a text."));
    return value.toString();
}

// An absent or null flag counts as false, but another non-boolean, such as 1 or "true", throws.
bool flag(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        throw AppException(QStringLiteral("The mention's ") + column +
                           QStringLiteral(" is not true or false."));
    return value.toBool();
}

} // namespace

MentionModel MentionModel::fromJson(const QJsonObject &row)
{
    const QString createdAt = requiredText(row, QStringLiteral("created_at"));
    const std::optional<QDateTime> created = tryParseIsoDateTime(createdAt);
    if (!created)
        throw AppException(QStringLiteral("The mention's created_at is not a date: ") + createdAt);
    // Absent and null both end as nullopt below, while an empty string stays a set alias.
    const QJsonValue alias = row.value(QStringLiteral("anonymous_name"));
    if (!alias.isUndefined() && !alias.isNull() && !alias.isString())
        throw AppException(QStringLiteral("The mention's anonymous_name is not a text."));
    return MentionModel{
        .id = requiredText(row, QStringLiteral("id")),
        .commentId = requiredText(row, QStringLiteral("comment_id")),
        .fromUserId = requiredText(row, QStringLiteral("from_user_id")),
        .toUserId = requiredText(row, QStringLiteral("to_user_id")),
        .boardId = requiredText(row, QStringLiteral("board_id")),
        .createdAt = *created,
        .isRead = flag(row, QStringLiteral("is_read")),
        .isAnonymous = flag(row, QStringLiteral("is_anonymous")),
        .anonymousName = alias.isString() ? std::optional<QString>(alias.toString()) : std::nullopt,
        .content = requiredText(row, QStringLiteral("content")),
    };
}

} // namespace hl
