/*
 * Converts a space between its database row, the model and the texts of a card. fromJson reads a
 * row to which the caller may have added the members and file statuses; toJson writes neither of
 * these, nor the id and the creation time. toDisplayMap derives the age, the visibility label and
 * the failure text from the model when asked, so they are not stored.
 */
#include "features/spaces/models/space_model.h"

#include "base/json/json_row.h"
#include "features/spaces/models/space_file_info.h"

#include <QJsonArray>

#include <algorithm>

namespace hl {

const QString SpaceModel::privateVisibility = QStringLiteral("private");
const QString SpaceModel::membersOnlyVisibility = QStringLiteral("members_only");
const QString SpaceModel::publicVisibility = QStringLiteral("public");
const QString SpaceModel::defaultCategory = QStringLiteral("내 공간");

SpaceModel SpaceModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("spaces row"));
    SpaceModel space;
    space.id = reader.optionalId(u"id").value_or(QString());
    space.title = reader.textOrEmpty(u"title");
    space.description = reader.textOrEmpty(u"description");
    space.storageId = reader.textOrEmpty(u"storage_id");
    space.ownerId = reader.optionalId(u"owner_id").value_or(QString());
    // A row without a visibility counts as private, so a gap in the data does not label the space
    // as open.
    space.visibility = reader.optionalText(u"visibility").value_or(privateVisibility);
    space.category = reader.optionalText(u"category").value_or(defaultCategory);
    space.createdAt = reader.optionalText(u"created_at") ? reader.dateTime(u"created_at").toLocalTime()
                                                         : QDateTime::currentDateTime();
    // QJsonValue::toString() gives an empty text for a number, so ids that are not texts go
    // through QVariant: 42 becomes "42".
    for (const QJsonValue &member : reader.optionalList(u"members").value_or(QJsonArray()))
        space.members.append(member.isString() ? member.toString() : member.toVariant().toString());
    // A null status becomes an empty text. That is not the failed status, so one such file keeps
    // ingestionFailed() false.
    for (const QJsonValue &status : reader.optionalList(u"file_statuses").value_or(QJsonArray()))
        space.fileStatuses.append(status.toString());
    return space;
}

bool SpaceModel::ingestionFailed() const
{
    // all_of is true for an empty range: without the first test a space with no files would count
    // as failed.
    return !fileStatuses.isEmpty() &&
           std::all_of(fileStatuses.cbegin(), fileStatuses.cend(),
                       [](const QString &status) { return status == SpaceFileInfo::failedStatus; });
}

QJsonObject SpaceModel::toJson() const
{
    return {
        {QStringLiteral("title"), title},           {QStringLiteral("description"), description},
        {QStringLiteral("storage_id"), storageId},  {QStringLiteral("owner_id"), ownerId},
        {QStringLiteral("visibility"), visibility}, {QStringLiteral("category"), category},
    };
}

SpaceDisplayMap SpaceModel::toDisplayMap(const QDateTime &now) const
{
    return {.id = id,
            .title = title,
            .description = description,
            .time = _getTimeAgo(now),
            .visibility = visibilityLabel(visibility),
            .ownerId = ownerId,
            .category = category,
            .failure = ingestionFailed() ? SpaceFileInfo::failedText : QString()};
}

QString SpaceModel::visibilityLabel(const QString &visibility)
{
    if (visibility == privateVisibility)
        return QStringLiteral("비공개");
    if (visibility == publicVisibility)
        return QStringLiteral("공개");
    if (visibility == membersOnlyVisibility)
        return QStringLiteral("멤버만");
    return {};
}

// Tests the largest unit first and drops the remainder: 90000 seconds are 1 day, 7199 seconds are
// 1 hour. A negative difference passes none of the tests and ends at the last line.
QString SpaceModel::_getTimeAgo(const QDateTime &now) const
{
    const qint64 seconds = createdAt.secsTo(now);
    if (seconds >= 24 * 3600)
        return QString::number(seconds / (24 * 3600)) + QStringLiteral("일 전");
    if (seconds >= 3600)
        return QString::number(seconds / 3600) + QStringLiteral("시간 전");
    if (seconds >= 60)
        return QString::number(seconds / 60) + QStringLiteral("분 전");
    return QStringLiteral("방금 전");
}

} // namespace hl
