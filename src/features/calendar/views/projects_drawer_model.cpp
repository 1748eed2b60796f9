/*
 * Flattens projects into the rows of one drawer tab and answers the roles a view asks of them.
 * setProjects() builds the rows with the static rowsOf() and gives them to setRows() of the base
 * class. Profiles and appointments are not stored in the rows: data() reads them from the
 * providers when asked and watches their ids. A change to a watched id comes back through
 * profileChanged() or appointmentChanged(), which emit dataChanged for the rows that mention it.
 */
#include "features/calendar/views/projects_drawer_model.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/calendar/view_models/todo_appointment_status.h"
#include "features/calendar/views/stable_hash.h"
#include "ui/row_watches.h"

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

using Kind = ProjectDrawerRow::Kind;

// The creation card has no project id, so it has a key of its own. A project's header is keyed by
// its bare id, so no project may have this text as its id.
const QString newProjectKey = QStringLiteral("+");

ProjectDrawerRow projectRowOf(const ProjectModel &project, Kind kind, bool expanded)
{
    const int done = int(std::count_if(project.todos.begin(), project.todos.end(),
                                       [](const TodoModel &todo) { return todo.isCompleted; }));
    // The default project is known by its title alone, so a project that is given that title
    // counts as default too.
    return {.kind = kind,
            .projectId = project.id,
            .text = project.title,
            .projectCompleted = project.isCompleted,
            .isDefault = project.title == defaultProjectTitle,
            .expanded = expanded,
            .completedTodos = done,
            .totalTodos = int(project.todos.size()),
            .collaborators = project.collaborators};
}

// With 3 to-dos, an expanded project gives 6 rows: header, 3 to-dos, the adding row and the
// progress. Collapsed it gives 2, and collapsed without to-dos just the header.
void appendInProgress(QList<ProjectDrawerRow> &rows, const ProjectModel &project, bool expanded)
{
    // The rows below start as copies of the header, so they too carry the project's flags, counts
    // and collaborators, and data() can answer project roles on them without looking the project
    // up.
    const ProjectDrawerRow header = projectRowOf(project, Kind::Project, expanded);
    rows.append(header);
    if (expanded) {
        for (const TodoModel &todo : project.todos) {
            ProjectDrawerRow row = header;
            row.kind = Kind::Todo;
            row.todoId = todo.id;
            row.text = todo.content;
            row.done = todo.isCompleted;
            row.assigneeId = todo.assigneeId;
            row.appointmentId = todo.appointmentId;
            rows.append(row);
        }
        ProjectDrawerRow add = header;
        add.kind = Kind::AddTodo;
        rows.append(add);
    }
    // This stands outside the expanded branch, so a collapsed card shows its progress too. Without
    // to-dos there is no percentage to show.
    if (!project.todos.isEmpty()) {
        ProjectDrawerRow progress = header;
        progress.kind = Kind::Progress;
        rows.append(progress);
    }
}

// There is no adding row and no progress here: 3 to-dos give 4 rows expanded and 1 collapsed.
void appendCompleted(QList<ProjectDrawerRow> &rows, const ProjectModel &project, bool expanded)
{
    const ProjectDrawerRow header = projectRowOf(project, Kind::Project, expanded);
    rows.append(header);
    if (!expanded)
        return;
    // A completed project's to-dos all read as done, whatever their own state.
    for (const TodoModel &todo : project.todos) {
        // The assignee and the appointment are not copied, so those roles answer nothing for a
        // completed project's to-dos.
        ProjectDrawerRow row = header;
        row.kind = Kind::DoneTodo;
        row.todoId = todo.id;
        row.text = todo.content;
        row.done = true;
        rows.append(row);
    }
}

QString letterOf(const QString &name)
{
    // An empty name, as nameOf() gives until the profile loads, yields an empty letter.
    return name.left(1).toUpper();
}

} // namespace

// Both watch lists are children of the model and subscribe through the container they refer to, so
// the container must outlive the model.
ProjectsDrawerModel::ProjectsDrawerModel(ProviderContainer &providers, bool completedTab, QObject *parent)
    : RowListModel(parent)
    , m_providers(providers)
    , m_completedTab(completedTab)
    , m_profiles(new RowWatches(
          [&providers](const QString &userId, std::function<void()> changed) {
              return providers.watch(userProfileProvider(userId), std::move(changed));
          },
          this))
    , m_appointments(new RowWatches(
          [&providers](const QString &appointmentId, std::function<void()> changed) {
              return providers.watch(todoAppointmentProvider(appointmentId), std::move(changed));
          },
          this))
{
    connect(m_profiles, &RowWatches::changed, this, &ProjectsDrawerModel::profileChanged);
    connect(m_appointments, &RowWatches::changed, this, &ProjectsDrawerModel::appointmentChanged);
}

QList<ProjectDrawerRow> ProjectsDrawerModel::rowsOf(const QList<ProjectModel> &projects, bool completedTab,
                                                    const QSet<QString> &expanded,
                                                    const QSet<QString> &hidden)
{
    QList<ProjectDrawerRow> rows;
    if (completedTab) {
        for (const ProjectModel &project : projects) {
            if (project.isCompleted && !hidden.contains(project.id))
                appendCompleted(rows, project, expanded.contains(project.id));
        }
        return rows;
    }
    rows.append({.kind = Kind::NewProject});
    QList<ProjectModel> open;
    for (const ProjectModel &project : projects) {
        if (!project.isCompleted && !hidden.contains(project.id))
            open.append(project);
    }
    // Only a default project against another one compares as less; other pairs tie, and the stable
    // sort leaves them in list order. A, default, B becomes default, A, B.
    std::stable_sort(open.begin(), open.end(), [](const ProjectModel &a, const ProjectModel &b) {
        return a.title == defaultProjectTitle && b.title != defaultProjectTitle;
    });
    for (const ProjectModel &project : open)
        appendInProgress(rows, project, expanded.contains(project.id));
    return rows;
}

QColor ProjectsDrawerModel::stripColourOf(const QString &projectId)
{
    // Cut to 30 bits.
    quint32 hash = stableHashOf(projectId) & 0x3FFFFFFF;
    if (hash == 0)
        hash = 1;
    // The lowest byte is red, the next green, the third blue; the bits above are not used. A hash
    // of 0x123456 gives red 0x56, green 0x34 and blue 0x12. Changing this changes the colours of
    // existing projects.
    return QColor(int(hash & 0xFF), int((hash >> 8) & 0xFF), int((hash >> 16) & 0xFF));
}

void ProjectsDrawerModel::setProjects(const QList<ProjectModel> &projects, const QSet<QString> &expanded,
                                      const QSet<QString> &hidden)
{
    setRows(rowsOf(projects, m_completedTab, expanded, hidden));
}

int ProjectsDrawerModel::rowOfKey(const QString &key) const
{
    // Keys are not stored but built again from each row, so the search takes time in proportion to
    // the rows.
    for (int row = 0; row < rowCount(); ++row) {
        if (keyOf(rowAt(row)) == key)
            return row;
    }
    return -1;
}

// Project p1 gives the keys p1, p1/t7 for its to-do t7, p1/+ and p1/%. A to-do has the same key
// form in both tabs. To-do ids must differ from the two signs, or their rows would share a key.
QString ProjectsDrawerModel::keyOf(const ProjectDrawerRow &row) const
{
    switch (row.kind) {
    case Kind::NewProject:
        return newProjectKey;
    case Kind::Project:
        return row.projectId;
    case Kind::Todo:
    case Kind::DoneTodo:
        return row.projectId + QLatin1Char('/') + row.todoId;
    case Kind::AddTodo:
        return row.projectId + QStringLiteral("/+");
    case Kind::Progress:
        return row.projectId + QStringLiteral("/%");
    }
    return {};
}

QString ProjectsDrawerModel::nameOf(const QString &userId) const
{
    // The watch is what brings the row back through profileChanged() when a profile that is still
    // loading arrives.
    m_profiles->watch(userId);
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(userId));
    // A failed load counts as no name, even where a value is held.
    return profile.hasValue() && !profile.hasError() ? profile.value().userName : QString();
}

QString ProjectsDrawerModel::avatarOf(const QString &userId) const
{
    m_profiles->watch(userId);
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(userId));
    // The hasAvatar flag decides first: when it is off, an address that is still set is ignored.
    if (!profile.hasValue() || profile.hasError() || !profile.value().hasAvatar)
        return {};
    return profile.value().avatarUrl.value_or(QString());
}

QVariant ProjectsDrawerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ProjectDrawerRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case KindRole:
        return int(row.kind);
    case ProjectIdRole:
        return row.projectId;
    case TodoIdRole:
        return row.todoId;
    case DetailRole:
        return row.projectCompleted ? QStringLiteral("완료된 할 일: %1개").arg(row.totalTodos)
                                    : QStringLiteral("%1개의 할 일").arg(row.totalTodos);
    case StripColourRole:
        return stripColourOf(row.projectId);
    case DoneRole:
        return row.done;
    case ProjectCompletedRole:
        return row.projectCompleted;
    case ExpandedRole:
        return row.expanded;
    case DefaultRole:
        return row.isDefault;
    case CanCompleteRole:
        // The check for more than none is needed because 0 of 0 would otherwise pass as all
        // ticked.
        return !row.isDefault && row.totalTodos > 0 && row.completedTodos == row.totalTodos;
    case DeletableRole:
        return row.projectCompleted || !row.isDefault;
    case PercentRole:
        if (row.totalTodos == 0)
            return {};
        // Rounded to the nearest whole: 2 of 3 gives 67. As 199 of 200 gives 100, a full
        // percentage does not prove that all are ticked; CanCompleteRole compares the counts
        // instead.
        return int(std::lround(row.completedTodos * 100.0 / row.totalTodos));
    case CollaboratorLettersRole:
    case CollaboratorNamesRole:
    case CollaboratorAvatarsRole: {
        // Each collaborator adds one entry, even an empty one, so the same position means the same
        // person in the letters, names and avatars.
        QStringList out;
        for (const QString &id : row.collaborators) {
            const QString name = nameOf(id);
            out.append(role == CollaboratorNamesRole     ? name
                       : role == CollaboratorAvatarsRole ? avatarOf(id)
                                                         : letterOf(name));
        }
        return out;
    }
    case AppointmentStatusRole: {
        if (!row.appointmentId)
            return {};
        m_appointments->watch(*row.appointmentId);
        const AsyncValue<std::optional<AppointmentModel>> appointment =
            m_providers.read(todoAppointmentProvider(*row.appointmentId));
        // A loaded value may itself be empty, so it is tested last, after loading and failure are
        // ruled out.
        if (!appointment.hasValue() || appointment.hasError() || !appointment.value())
            return {};
        return appointmentStatusText(appointment.value()->startTime, appointment.value()->endTime,
                                     QDateTime::currentDateTime());
    }
    case AssigneeAvatarRole:
        // An unassigned to-do gives an invalid variant, an assigned one without a picture an empty
        // string.
        return row.assigneeId ? avatarOf(*row.assigneeId) : QVariant();
    case AssigneeRole:
    case AssigneeLetterRole: {
        if (!row.assigneeId)
            return {};
        const QString name = nameOf(*row.assigneeId);
        if (role == AssigneeLetterRole)
            return letterOf(name);
        // Without this, the signed-in user would show as a bare suffix until the profile loads.
        if (name.isEmpty())
            return {};
        return *row.assigneeId == m_userId ? name + QStringLiteral(" (나)") : name;
    }
    default:
        return {};
    }
}

void ProjectsDrawerModel::profileChanged(const QString &userId)
{
    for (int i = 0; i < rowCount(); ++i) {
        const ProjectDrawerRow &row = rowAt(i);
        // An unset assignee never equals an id. Collaborators are copied to the to-do rows as
        // well, so one profile can refresh a whole project.
        if (row.assigneeId == userId || row.collaborators.contains(userId))
            Q_EMIT dataChanged(index(i), index(i));
    }
}

void ProjectsDrawerModel::appointmentChanged(const QString &appointmentId)
{
    for (int i = 0; i < rowCount(); ++i) {
        if (rowAt(i).appointmentId == appointmentId)
            Q_EMIT dataChanged(index(i), index(i));
    }
}

} // namespace hl

#include "moc_projects_drawer_model.cpp"
