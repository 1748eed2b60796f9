#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One row of `project_todos`: a to-do of a project, optionally assigned and linked to an appointment.
struct TodoModel
{
    QString id;
    QString projectId;
    QString content;
    bool isCompleted = false;
    std::optional<QString> assigneeId;
    std::optional<QString> appointmentId;
    QDateTime createdAt = QDateTime::currentDateTime();

    // "is_completed" null reads false; a missing "created_at" reads as now. Throws AppException on a
    // missing required text.
    static TodoModel fromJson(const QJsonObject &row);
    QJsonObject toJson() const;

    friend bool operator==(const TodoModel &, const TodoModel &) = default;
};

} // namespace hl
