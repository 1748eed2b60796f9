/*
 * Carries out the changes to projects and to-dos, and defines the stream they are shown from. A
 * change awaits the repository and then invalidates projectsStreamProvider, so the list is loaded
 * again; an exception leaves the method before that point. Completing a project, toggling a to-do
 * and checking for the default project first wait for the value of that same stream, because they
 * depend on what is currently listed. The stream in turn follows the id of the signed-in user.
 */
#include "features/calendar/view_models/project_view_model.h"

#include "backend/auth/user.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "base/state/selection.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/calendar/repo/project_repository.h"

#include <algorithm>
#include <exception>

namespace hl {

namespace {

// Gives none both while the auth state has no value and when nobody is signed in. It serves direct
// reads and, below, as the selector of the stream provider.
std::optional<QString> userIdOf(const AsyncValue<std::optional<backend::User>> &auth)
{
    if (!auth.hasValue() || !auth.value())
        return std::nullopt;
    return auth.value()->id();
}

QCoro::AsyncGenerator<QList<ProjectModel>> noProjects()
{
    // This statement is what makes the function a coroutine. The generator ends without yielding,
    // so its watchers get no list, not even an empty one.
    co_return;
}

// Runs `change`; a failure prints `failureLine` with the error and is raised again.
template<typename Change>
QCoro::Task<void> reported(QString failureLine, Change change)
{
    // `change` has to stay in this frame until its task ends, because a coroutine lambda reaches
    // its captures through the closure object. The lambdas capture the callers' variables by
    // reference, which holds since the callers await this task at once.
    try {
        co_await change();
    } catch (const std::exception &) {
        printWarning(failureLine + errorText(std::current_exception()));
        // A bare throw passes on the original exception with its type, so callers can still tell
        // failures apart.
        throw;
    }
}

} // namespace

ProjectActions::ProjectActions(ProviderContainer &container) : m_container(container)
{
}

QCoro::Task<void> ProjectActions::addProject(QString title, QStringList collaborators)
{
    const std::optional<QString> userId = userIdOf(m_container.read(authStateProvider));
    // Signed out, the call ends quietly: nothing is created, printed or reloaded.
    if (!userId)
        co_return;
    co_await reported(QStringLiteral("Error creating project: "), [&]() -> QCoro::Task<void> {
        printLine(QStringLiteral("In ViewModel.. Collaborator is ") +
                  collaborators.join(QStringLiteral(", ")));
        co_await m_container.read(projectRepository)->createProject(title, *userId, collaborators);
    });
    m_container.invalidate(projectsStreamProvider);
}

QCoro::Task<void> ProjectActions::deleteProject(QString projectId)
{
    co_await reported(QStringLiteral("Error deleting project: "), [&]() -> QCoro::Task<void> {
        co_await m_container.read(projectRepository)->deleteProject(projectId);
    });
    m_container.invalidate(projectsStreamProvider);
}

QCoro::Task<void> ProjectActions::markProjectAsCompleted(QString projectId)
{
    // The lookup of the project runs inside reported() too, so an id that is not in the list is
    // printed like a failed write.
    co_await reported(QStringLiteral("Error marking project as completed: "),
                      [&]() -> QCoro::Task<void> { co_await setCompleted(projectId, true); });
    m_container.invalidate(projectsStreamProvider);
}

QCoro::Task<void> ProjectActions::markProjectAsIncomplete(QString projectId)
{
    co_await reported(QStringLiteral("Error marking project as incomplete: "),
                      [&]() -> QCoro::Task<void> { co_await setCompleted(projectId, false); });
    m_container.invalidate(projectsStreamProvider);
}

QCoro::Task<void> ProjectActions::addTodo(QString projectId, QString content,
                                          std::optional<QString> assigneeId,
                                          std::optional<QString> appointmentId)
{
    co_await reported(QStringLiteral("Error adding todo: "), [&]() -> QCoro::Task<void> {
        // The repository takes the appointment before the assignee, the reverse of this method's
        // parameters. Both have the same type, so the compiler would not notice a swap.
        co_await m_container.read(projectRepository)->addTodo(projectId, content, appointmentId, assigneeId);
    });
    m_container.invalidate(projectsStreamProvider);
}

QCoro::Task<void> ProjectActions::deleteTodo(QString todoId)
{
    co_await reported(QStringLiteral("Error deleting todo: "), [&]() -> QCoro::Task<void> {
        co_await m_container.read(projectRepository)->deleteTodo(todoId);
    });
    m_container.invalidate(projectsStreamProvider);
}

QCoro::Task<void> ProjectActions::toggleTodo(QString projectId, QString todoId)
{
    const ProjectModel project = co_await shownProject(projectId);
    const auto todo = std::find_if(project.todos.cbegin(), project.todos.cend(),
                                   [&](const TodoModel &candidate) { return candidate.id == todoId; });
    if (todo == project.todos.cend()) {
        printWarning(QStringLiteral("Error toggling todo: Todo not found"));
        throw AppException(QStringLiteral("Todo not found"));
    }
    // The repository prints its own failure line.
    co_await m_container.read(projectRepository)->toggleTodo(todoId, !todo->isCompleted);
    m_container.invalidate(projectsStreamProvider);
}

QCoro::Task<void> ProjectActions::ensureDefaultProject()
{
    const std::optional<QString> userId = userIdOf(m_container.read(authStateProvider));
    if (!userId)
        co_return;
    // Waits for the list to load; deciding on a list that is still loading could create the
    // default project a second time.
    const QList<ProjectModel> projects = co_await m_container.future(projectsStreamProvider);
    if (std::any_of(projects.begin(), projects.end(),
                    [](const ProjectModel &project) { return project.title == defaultProjectTitle; }))
        co_return;
    co_await reported(QStringLiteral("Error creating project: "), [&]() -> QCoro::Task<void> {
        co_await m_container.read(projectRepository)->createProject(defaultProjectTitle, *userId, {});
    });
    m_container.invalidate(projectsStreamProvider);
}

QCoro::Task<void> ProjectActions::setCompleted(QString projectId, bool completed)
{
    const ProjectModel project = co_await shownProject(projectId);
    // The update is written from a copy of the listed project, which is why the id alone is not
    // enough.
    co_await m_container.read(projectRepository)->updateProject(project.copyWith(completed, std::nullopt));
}

QCoro::Task<ProjectModel> ProjectActions::shownProject(QString projectId)
{
    const QList<ProjectModel> projects = co_await m_container.future(projectsStreamProvider);
    // The match is returned as a copy, so it stays valid after the list is gone. An id that is not
    // listed throws instead of giving an empty project.
    for (const ProjectModel &project : projects) {
        if (project.id == projectId)
            co_return project;
    }
    throw AppException(QStringLiteral("Project not found"));
}

const StreamProvider<QList<ProjectModel>> projectsStreamProvider{
    [](Ref &ref) {
        // Watching the selected id instead of the whole auth state keeps the stream running when
        // that state changes but the user stays the same.
        const std::optional<QString> userId = ref.watch(select(authStateProvider, userIdOf));
        // The lambda names no return type, so both returns must have the same generator type;
        // noProjects() supplies it for the signed-out case.
        if (!userId)
            return noProjects();
        return ref.read(projectRepository)->getProjectsStream(*userId, ref.lifetime());
    },
    Disposal::AutoDispose};

// The actions keep a reference to the container and so must not be used after it is gone.
const Provider<std::shared_ptr<ProjectActions>> projectProvider{[](Ref &ref) {
    return std::make_shared<ProjectActions>(ref.container());
}};

} // namespace hl
