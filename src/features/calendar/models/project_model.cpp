#include "features/calendar/models/project_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonArray>

namespace hl {

ProjectModel ProjectModel::fromJson(const QJsonObject &json)
{
    const JsonRow row(json, QStringLiteral("projects row"));
    ProjectModel project;
    project.id = row.id(u"id");
    project.title = row.text(u"title");
    project.creatorId = row.text(u"creator_id");
    project.createdAt = row.dateTime(u"created_at").toLocalTime();
    // An element that is not a string is appended as an empty string, since QJsonValue::toString
    // falls back to that.
    for (const QJsonValue &collaborator : row.optionalList(u"collaborators").value_or(QJsonArray()))
        project.collaborators.append(collaborator.toString());
    project.isCompleted = row.flag(u"is_completed");
    for (const QJsonValue &todo : row.optionalList(u"todos").value_or(QJsonArray()))
        project.todos.append(TodoModel::fromJson(todo.toObject()));
    return project;
}

QJsonObject ProjectModel::toJson() const
{
    QJsonArray todoRows;
    for (const TodoModel &todo : todos)
        todoRows.append(todo.toJson());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("collaborators"), QJsonArray::fromStringList(collaborators)},
        {QStringLiteral("is_completed"), isCompleted},
        {QStringLiteral("todos"), todoRows},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
    };
}

// An argument left as nullopt keeps the current value, while a given one is taken as it is: false
// reopens the project and an empty list removes its to-dos.
ProjectModel ProjectModel::copyWith(std::optional<bool> completed,
                                    std::optional<QList<TodoModel>> todoList) const
{
    ProjectModel copy = *this;
    if (completed)
        copy.isCompleted = *completed;
    if (todoList)
        copy.todos = std::move(*todoList);
    return copy;
}

} // namespace hl
