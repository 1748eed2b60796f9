#pragma once

#include "base/state/provider.h"
#include "features/calendar/models/project_model.h"
#include "features/calendar/models/project_to_do_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The `projects` and `project_todos` tables. Rows are changed by id; the backend lets only a project's
// creator and collaborators see and change it, and only its creator delete it. Every failure reaches
// the caller.
class ProjectRepository
{
public:
    explicit ProjectRepository(backend::SupabaseClient &client);

    QCoro::Task<ProjectModel> createProject(QString title, QString creatorId,
                                            QStringList collaborators) const;
    // Writes the title and the completion flag.
    QCoro::Task<void> updateProject(ProjectModel project) const;
    QCoro::Task<void> deleteProject(QString projectId) const;
    // A to-do may point only at an appointment the caller may read; the backend refuses any other.
    QCoro::Task<TodoModel> addTodo(QString projectId, QString content, std::optional<QString> appointmentId,
                                   std::optional<QString> assigneeId) const;
    QCoro::Task<void> deleteTodo(QString todoId) const;
    // Writes the flag only when the stored one differs. A failure is printed and raised.
    QCoro::Task<void> toggleTodo(QString todoId, bool isCompleted) const;
    // The projects the user created, then those shared with the user, each with its to-dos; again after
    // every change of a project. Ends when `until` is destroyed; a failure ends it with that error.
    QCoro::AsyncGenerator<QList<ProjectModel>> getProjectsStream(QString userId,
                                                                 QObject *until = nullptr) const;

    // The projects of a list with their to-dos filled in, in one query.
    QCoro::Task<QList<ProjectModel>> withTodos(QList<ProjectModel> projects) const;

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

extern const Provider<std::shared_ptr<ProjectRepository>> projectRepository;

} // namespace hl
