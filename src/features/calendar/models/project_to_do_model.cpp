/*
 * Converts one to-do between its JSON row and the in-memory value, with a stored creation time
 * turned into local time.
 */
#include "features/calendar/models/project_to_do_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

namespace hl {

TodoModel TodoModel::fromJson(const QJsonObject &json)
{
    const JsonRow row(json, QStringLiteral("project_todos row"));
    TodoModel todo;
    todo.id = row.id(u"id");
    todo.projectId = row.id(u"project_id");
    todo.content = row.text(u"content");
    todo.isCompleted = row.flag(u"is_completed");
    todo.assigneeId = row.optionalText(u"assignee_id");
    todo.appointmentId = row.optionalText(u"appointment_id");
    // The check comes first because createdAt already holds the current time from its member
    // initializer, and a row without the value must keep that instead of reaching dateTime.
    if (row.optionalText(u"created_at"))
        todo.createdAt = row.dateTime(u"created_at").toLocalTime();
    return todo;
}

QJsonObject TodoModel::toJson() const
{
    // The two optional links go through nullableJson, as a QJsonObject cannot hold an empty
    // std::optional.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("project_id"), projectId},
        {QStringLiteral("content"), content},
        {QStringLiteral("is_completed"), isCompleted},
        {QStringLiteral("assignee_id"), nullableJson(assigneeId)},
        {QStringLiteral("appointment_id"), nullableJson(appointmentId)},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
    };
}

} // namespace hl
