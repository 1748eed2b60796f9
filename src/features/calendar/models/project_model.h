#pragma once

#include "features/calendar/models/project_to_do_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// The title of the project every user keeps for the day's to-dos.
inline const QString defaultProjectTitle = QStringLiteral("오늘의 할일");

// One row of `projects` with its to-dos (filled from `project_todos`, not a column).
struct ProjectModel
{
    QString id;
    QString title;
    QString creatorId;
    QStringList collaborators;
    QList<TodoModel> todos;
    bool isCompleted = false;
    QDateTime createdAt;

    // "collaborators" null or missing reads empty, "is_completed" null reads false, an optional "todos"
    // list is read too. Throws AppException on a missing required value.
    static ProjectModel fromJson(const QJsonObject &row);
    QJsonObject toJson() const;
    ProjectModel copyWith(std::optional<bool> isCompleted, std::optional<QList<TodoModel>> todos) const;

    friend bool operator==(const ProjectModel &, const ProjectModel &) = default;
};

} // namespace hl
