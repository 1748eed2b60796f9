#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/calendar/models/appointment_item.h"
#include "features/calendar/models/project_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

class ProviderContainer;

// The add-to-do dialog's form: the text, an optional assignee among the project's members, and
// whether the to-do comes with a new appointment. A failed write keeps the form and says why.
class AddTodoViewModel : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Refused,          // nothing to add: the text is blank
        Added,            // the to-do is stored
        NeedsAppointment, // the caller asks for the appointment, then calls addWithAppointment
        Failed,           // the write failed; errorText() says why
    };

    AddTodoViewModel(ProviderContainer &providers, ProjectModel project, QString userId,
                     QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // On after "추가" with a blank text, until the text changes.
    bool showsEmptyError() const { return m_emptyError; }

    // Assigning is offered only for a project with collaborators.
    bool offersAssignee() const { return !m_project.collaborators.isEmpty(); }
    bool assigns() const { return m_assigns; }
    // Turning it on loads the members (once); turning it off forgets the chosen one.
    void setAssigns(bool assigns);
    std::optional<QString> assigneeId() const { return m_assigneeId; }
    void setAssigneeId(const std::optional<QString> &userId);
    // The project's creator first, then the other collaborators in list order.
    const AsyncValue<QList<UserProfileModel>> &members() const { return m_members; }
    QString userId() const { return m_userId; }

    bool withAppointment() const { return m_withAppointment; }
    void setWithAppointment(bool on);

    QString errorText() const { return m_error; }

    QCoro::Task<Outcome> add();
    // Stores the appointment (no Google event, no reminder) and the to-do pointing at it. When the
    // to-do cannot be stored, the appointment is removed again; either failure is raised.
    QCoro::Task<void> addWithAppointment(AppointmentItem appointment);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadMembers();

    ProviderContainer &m_providers;
    ProjectModel m_project;
    QString m_userId;
    QString m_text;
    bool m_emptyError = false;
    bool m_assigns = false;
    std::optional<QString> m_assigneeId;
    bool m_withAppointment = false;
    AsyncValue<QList<UserProfileModel>> m_members = AsyncValue<QList<UserProfileModel>>::loading();
    bool m_membersRequested = false;
    QString m_error;
};

} // namespace hl
