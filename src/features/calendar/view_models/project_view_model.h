#pragma once

#include "base/state/provider.h"
#include "base/state/stream_provider.h"
#include "features/calendar/models/project_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;

// The changes the projects drawer and its dialogs make. Each reloads projectsStreamProvider after a
// successful change. A failure is printed; adding and deleting a project raise it again, and so does
// every other operation here, so no caller reports a failed change as done.
class ProjectActions
{
public:
    explicit ProjectActions(ProviderContainer &container);

    QCoro::Task<void> addProject(QString title, QStringList collaborators);
    QCoro::Task<void> deleteProject(QString projectId);
    QCoro::Task<void> markProjectAsCompleted(QString projectId);
    QCoro::Task<void> markProjectAsIncomplete(QString projectId);
    QCoro::Task<void> addTodo(QString projectId, QString content, std::optional<QString> assigneeId,
                              std::optional<QString> appointmentId = std::nullopt);
    QCoro::Task<void> deleteTodo(QString todoId);
    QCoro::Task<void> toggleTodo(QString projectId, QString todoId);
    // Creates the signed-in user's default project when no project of the list has its title.
    QCoro::Task<void> ensureDefaultProject();

private:
    QCoro::Task<void> setCompleted(QString projectId, bool completed);
    QCoro::Task<ProjectModel> shownProject(QString projectId);

    ProviderContainer &m_container;
};

// The projects the signed-in user created or collaborates on, with their to-dos; loading while nobody
// is signed in. Released when nobody watches it.
extern const StreamProvider<QList<ProjectModel>> projectsStreamProvider;
extern const Provider<std::shared_ptr<ProjectActions>> projectProvider;

} // namespace hl
