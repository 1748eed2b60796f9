/*
 * Carries an appointment from its stored row to the calendar and back into an update, and checks
 * what the user typed. A model becomes an item through fromModel, an item becomes an edit through
 * fromItem, and toJson writes the edit's columns. The names change on the way: title is subject,
 * detailContent is notes and partnerId is resourceIds.
 */
#include "features/calendar/models/appointment_item.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonArray>

namespace hl {

AppointmentItem AppointmentItem::fromModel(const AppointmentModel &model)
{
    return AppointmentItem{.id = model.id,
                           .subject = model.title,
                           .startTime = model.startTime,
                           .endTime = model.endTime,
                           .color = model.color,
                           .location = model.location,
                           .notes = model.detailContent,
                           .resourceIds = model.partnerId};
}

// Both Google fields stay unset, so the edit leaves those columns alone unless the caller fills
// them in.
AppointmentEdit AppointmentEdit::fromItem(const AppointmentItem &item)
{
    return AppointmentEdit{.title = item.subject,
                           .location = item.location,
                           .detailContent = item.notes,
                           .startTime = item.startTime,
                           .endTime = item.endTime,
                           .color = item.color,
                           .partnerId = item.resourceIds};
}

QJsonObject AppointmentEdit::toJson() const
{
    QJsonObject values{
        {QStringLiteral("title"), title},
        {QStringLiteral("location"), nullableJson(location)},
        {QStringLiteral("detail_content"), nullableJson(detailContent)},
        {QStringLiteral("start_time"), toIsoLocal(startTime)},
        {QStringLiteral("end_time"), toIsoLocal(endTime)},
        {QStringLiteral("color"), appointmentColorText(color)},
        {QStringLiteral("partner_id"), QJsonArray::fromStringList(partnerId)},
    };
    if (googleEventId)
        values.insert(QStringLiteral("google_event_id"), *googleEventId);
    // This tests whether a value is set, not whether it is true, so a set false is written too.
    if (googleSyncPending)
        values.insert(QStringLiteral("google_sync_pending"), *googleSyncPending);
    return values;
}

// Only the first problem is reported. A subject of nothing but spaces counts as empty. Equal times
// pass: 10:00 to 10:00 is accepted, 10:00 to 09:59 is refused.
std::optional<QString> appointmentProblem(const QString &subject, const QDateTime &start,
                                          const QDateTime &end)
{
    if (subject.trimmed().isEmpty())
        return QStringLiteral("일정 제목을 입력해주세요.");
    if (end < start)
        return QStringLiteral("종료 시간은 시작 시간보다 빠를 수 없습니다.");
    return std::nullopt;
}

} // namespace hl
