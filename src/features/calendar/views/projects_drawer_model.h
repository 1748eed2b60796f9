#pragma once

#include "features/calendar/models/project_model.h"
#include "ui/row_list_model.h"

#include <QColor>
#include <QSet>

#include <optional>

namespace hl {

class ProviderContainer;
class RowWatches;

// One row of a projects drawer tab as drawn. A project is a card header followed, while it is open,
// by its to-dos and the row that adds one; an in-progress project with to-dos ends with its progress.
struct ProjectDrawerRow
{
    enum class Kind { NewProject, Project, Todo, AddTodo, Progress, DoneTodo };

    Kind kind = Kind::NewProject;
    QString projectId;
    QString todoId;
    // The project's title, or the to-do's content.
    QString text;
    bool projectCompleted = false;
    bool isDefault = false;
    bool expanded = false;
    // The to-do is ticked.
    bool done = false;
    int completedTodos = 0;
    int totalTodos = 0;
    QStringList collaborators;
    std::optional<QString> assigneeId;
    std::optional<QString> appointmentId;

    friend bool operator==(const ProjectDrawerRow &, const ProjectDrawerRow &) = default;
};

// The rows of one tab of the projects drawer, known by project and to-do ids. Whom a to-do is given to
// and how far its appointment is are loaded once such a row is drawn, and drawn again when they come.
class ProjectsDrawerModel : public RowListModel<ProjectDrawerRow>
{
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        ProjectIdRole,
        TodoIdRole,
        DetailRole,
        StripColourRole,
        DoneRole,
        ProjectCompletedRole,
        ExpandedRole,
        DefaultRole,
        // The project may be marked completed: not the default one, with to-dos, all ticked.
        CanCompleteRole,
        // The card may be deleted: every card but an in-progress default project.
        DeletableRole,
        // Completed to-dos out of all, as a whole percentage; none without to-dos.
        PercentRole,
        // The collaborators' initials, in list order, their names as the tooltip says them, and the
        // addresses of their pictures (empty for one without).
        CollaboratorLettersRole,
        CollaboratorNamesRole,
        CollaboratorAvatarsRole,
        // "종료됨", "3일 뒤", ...: nothing while the appointment loads or when it is gone.
        AppointmentStatusRole,
        // The assignee's name with " (나)" for the signed-in user; nothing until the profile loads.
        AssigneeRole,
        AssigneeLetterRole,
        AssigneeAvatarRole,
    };

    ProjectsDrawerModel(ProviderContainer &providers, bool completedTab, QObject *parent = nullptr);

    // The tab's rows: in progress, the creation card, then the projects not completed with the default
    // ones first; completed, the completed ones in list order. Hidden projects are left out.
    static QList<ProjectDrawerRow> rowsOf(const QList<ProjectModel> &projects, bool completedTab,
                                          const QSet<QString> &expanded, const QSet<QString> &hidden);
    // The colour of a project's strip, from its id: the same on every machine.
    static QColor stripColourOf(const QString &projectId);

    void setSignedInUserId(const QString &userId) { m_userId = userId; }
    void setProjects(const QList<ProjectModel> &projects, const QSet<QString> &expanded,
                     const QSet<QString> &hidden);
    // The row of that key, or -1.
    int rowOfKey(const QString &key) const;

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const ProjectDrawerRow &row) const override;
    QString nameOf(const QString &userId) const;
    // The address of the user's picture; empty without one or while the profile loads.
    QString avatarOf(const QString &userId) const;
    void profileChanged(const QString &userId);
    void appointmentChanged(const QString &appointmentId);

    ProviderContainer &m_providers;
    bool m_completedTab;
    QString m_userId;
    RowWatches *m_profiles;
    RowWatches *m_appointments;
};

} // namespace hl
