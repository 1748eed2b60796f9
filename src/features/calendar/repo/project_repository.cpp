/*
 * Stores projects and their to-dos in two tables and reads them back joined. A live stream of the
 * projects table drives projectLists: each snapshot is sorted by ownFirst, then withTodos fetches
 * the to-dos of all its projects and attaches them before the list is handed on. Updates and
 * deletes ask for the touched ids and treat an empty answer as a failure through
 * refuseFailedWrite. New rows are read back from the backend, so callers get the stored version.
 */
#include "features/calendar/repo/project_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/rest/all_rows.h"
#include "backend/rest/single_query.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/json/json_row.h"
#include "base/log/console.h"
#include "base/time/iso_date_time_writer.h"

#include <QHash>
#include <QJsonArray>

#include <exception>

namespace hl {

namespace {

const QString projectsTable = QStringLiteral("projects");
const QString todosTable = QStringLiteral("project_todos");
// Names the id column of both tables, so the to-do methods use it to match a to-do's own id, not
// its project.
const QString projectIdColumn = QStringLiteral("id");

// Own projects first, in the stream's order, then the ones shared with the user.
QList<ProjectModel> ownFirst(const QJsonArray &rows, const QString &userId)
{
    // For user u1, rows created by u2, u1, u1 come out as second, third, first: each half keeps
    // the incoming order.
    QList<ProjectModel> own;
    QList<ProjectModel> shared;
    for (const QJsonValue &row : rows) {
        ProjectModel project = ProjectModel::fromJson(row.toObject());
        (project.creatorId == userId ? own : shared).append(std::move(project));
    }
    return own + shared;
}

// The repository is taken as a copy, so the coroutine does not depend on the object
// getProjectsStream was called on. The copied QPointer still notices when the client is destroyed,
// and withTodos then throws unless the list is empty.
QCoro::AsyncGenerator<QList<ProjectModel>> projectLists(ProjectRepository repository, QString userId,
                                                        QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        // To-dos are queried again for each snapshot, and the consumer sees no list until that
        // query is done.
        co_yield co_await repository.withTodos(ownFirst(*it, userId));
        co_await ++it;
    }
}

void refuseFailedWrite(const QJsonArray &written, const QString &what)
{
    if (written.isEmpty())
        throw AppException(what);
}

} // namespace

ProjectRepository::ProjectRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::Task<ProjectModel> ProjectRepository::createProject(QString title, QString creatorId,
                                                           QStringList collaborators) const
{
    const QJsonObject row{
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("title"), title},
        {QStringLiteral("is_completed"), false},
        {QStringLiteral("collaborators"), QJsonArray::fromStringList(collaborators)},
        {QStringLiteral("created_at"), toIsoLocal(QDateTime::currentDateTime())},
    };
    backend::RestQuery query = client().from(projectsTable).insert(row);
    // fromJson needs the whole stored row, including the id that was not part of the insert.
    query.select();
    co_return ProjectModel::fromJson(co_await query.single());
}

QCoro::Task<void> ProjectRepository::updateProject(ProjectModel project) const
{
    // Other members of the given project, such as changed collaborators or to-dos, are not sent.
    const QJsonObject values{{QStringLiteral("title"), project.title},
                             {QStringLiteral("is_completed"), project.isCompleted}};
    const QJsonArray written = co_await client()
                                   .from(projectsTable)
                                   .update(values)
                                   .eq(projectIdColumn, project.id)
                                   .select(projectIdColumn);
    refuseFailedWrite(
        written, QStringLiteral("프로젝트가 수정되지 않았습니다: 없거나 수정할 권한이 없는 프로젝트입니다."));
}

QCoro::Task<void> ProjectRepository::deleteProject(QString projectId) const
{
    const QJsonArray deleted = co_await client()
                                   .from(projectsTable)
                                   .deleteRows()
                                   .eq(projectIdColumn, projectId)
                                   .select(projectIdColumn);
    refuseFailedWrite(
        deleted,
        QStringLiteral("프로젝트가 삭제되지 않았습니다: 프로젝트는 만든 사람만 삭제할 수 있습니다."));
}

QCoro::Task<TodoModel> ProjectRepository::addTodo(QString projectId, QString content,
                                                  std::optional<QString> appointmentId,
                                                  std::optional<QString> assigneeId) const
{
    const QJsonObject row{
        {QStringLiteral("project_id"), projectId},
        {QStringLiteral("content"), content},
        {QStringLiteral("assignee_id"), nullableJson(assigneeId)},
        {QStringLiteral("appointment_id"), nullableJson(appointmentId)},
        {QStringLiteral("created_at"), toIsoLocal(QDateTime::currentDateTime())},
    };
    backend::RestQuery query = client().from(todosTable).insert(row);
    query.select();
    co_return TodoModel::fromJson(co_await query.single());
}

QCoro::Task<void> ProjectRepository::deleteTodo(QString todoId) const
{
    const QJsonArray deleted =
        co_await client().from(todosTable).deleteRows().eq(projectIdColumn, todoId).select(projectIdColumn);
    refuseFailedWrite(deleted,
                      QStringLiteral("할 일이 삭제되지 않았습니다: 없거나 삭제할 권한이 없는 할 일입니다."));
}

QCoro::Task<void> ProjectRepository::toggleTodo(QString todoId, bool isCompleted) const
{
    try {
        const QJsonObject row =
            co_await client().from(todosTable).select().eq(projectIdColumn, todoId).single();
        // A flag that already matches ends the call without a write, so setting true on a
        // completed to-do only costs the read.
        if (TodoModel::fromJson(row).isCompleted == isCompleted)
            co_return;
        const QJsonObject values{{QStringLiteral("is_completed"), isCompleted}};
        const QJsonArray written = co_await client()
                                       .from(todosTable)
                                       .update(values)
                                       .eq(projectIdColumn, todoId)
                                       .select(projectIdColumn);
        refuseFailedWrite(written, QStringLiteral("할 일이 수정되지 않았습니다."));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Error toggling todo: ") + errorText(std::current_exception()));
        throw;
    }
}

QCoro::AsyncGenerator<QList<ProjectModel>> ProjectRepository::getProjectsStream(QString userId,
                                                                                QObject *until) const
{
    // The backend delivers exactly the projects the user created or collaborates on, so one live list
    // of the table holds both halves.
    std::unique_ptr<backend::RealtimeStream> rows =
        client().from(projectsTable).stream({projectIdColumn}).listen();
    // The copy of this repository and the opened stream both move into the generator, so the
    // caller only has to keep the generator itself while iterating.
    return projectLists(
        *this, userId,
        backend::liveRows(std::move(rows), until, QStringLiteral("The project list was closed.")));
}

QCoro::Task<QList<ProjectModel>> ProjectRepository::withTodos(QList<ProjectModel> projects) const
{
    // With no projects there is nothing to match, so the query is skipped.
    if (projects.isEmpty())
        co_return projects;
    QVariantList ids;
    for (const ProjectModel &project : projects)
        ids.append(project.id);
    // The id breaks ties between to-dos created at the same moment, so the pages and the final
    // lists keep one fixed order.
    const QJsonArray rows =
        co_await backend::readAllRows(client()
                                          .from(todosTable)
                                          .select()
                                          .inFilter(QStringLiteral("project_id"), ids)
                                          .order(QStringLiteral("created_at"))
                                          .order(QStringLiteral("id")));
    // One pass groups the rows: rows for p1, p2, p1 give p1 two to-dos and p2 one, each group in
    // query order.
    QHash<QString, QList<TodoModel>> byProject;
    for (const QJsonValue &row : rows) {
        TodoModel todo = TodoModel::fromJson(row.toObject());
        byProject[todo.projectId].append(std::move(todo));
    }
    // value() gives an empty list for a project without to-dos, and the assignment replaces
    // whatever list the project held before.
    for (ProjectModel &project : projects)
        project.todos = byProject.value(project.id);
    co_return projects;
}

backend::SupabaseClient &ProjectRepository::client() const
{
    // The pointer is null once the client is destroyed; throwing here keeps a dead reference from
    // reaching a request.
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

const Provider<std::shared_ptr<ProjectRepository>> projectRepository{[](Ref &ref) {
    return std::make_shared<ProjectRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
