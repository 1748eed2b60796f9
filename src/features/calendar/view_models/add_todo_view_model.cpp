/*
 * Keeps the state of the add-to-do form and writes it through the project actions and the
 * appointment repository. add() refuses blank text, stores the to-do, or returns NeedsAppointment,
 * after which the caller continues with addWithAppointment(). The setters emit changed() so that a
 * view can read the state again. The object may be destroyed during a wait, so add() and
 * loadMembers() check a QPointer before they touch members afterwards.
 */
#include "features/calendar/view_models/add_todo_view_model.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/repo/user_list_repository.h"
#include "features/calendar/view_models/project_view_model.h"

#include <QPointer>

#include <exception>

namespace hl {

AddTodoViewModel::AddTodoViewModel(ProviderContainer &providers, ProjectModel project, QString userId,
                                   QObject *parent)
    : QObject(parent), m_providers(providers), m_project(std::move(project)), m_userId(std::move(userId))
{
}

void AddTodoViewModel::setText(const QString &text)
{
    m_text = text;
    m_emptyError = false;
    Q_EMIT changed();
}

void AddTodoViewModel::setAssigns(bool assigns)
{
    m_assigns = assigns;
    if (!assigns)
        m_assigneeId.reset();
    // The flag goes up before the load starts and stays up, so switching assignment off and on
    // again starts no second load.
    if (assigns && !m_membersRequested) {
        m_membersRequested = true;
        spawn(loadMembers(), QStringLiteral("Error loading project members: "));
    }
    Q_EMIT changed();
}

void AddTodoViewModel::setAssigneeId(const std::optional<QString> &userId)
{
    m_assigneeId = userId;
    Q_EMIT changed();
}

void AddTodoViewModel::setWithAppointment(bool on)
{
    m_withAppointment = on;
    Q_EMIT changed();
}

QCoro::Task<AddTodoViewModel::Outcome> AddTodoViewModel::add()
{
    // Only the test trims: the text is handed on with its surrounding spaces.
    if (m_text.trimmed().isEmpty()) {
        m_emptyError = true;
        Q_EMIT changed();
        co_return Outcome::Refused;
    }
    if (m_withAppointment)
        co_return Outcome::NeedsAppointment;
    const QPointer<AddTodoViewModel> self(this);
    // The local shared pointer keeps the actions alive until the write ends, even when this object
    // does not last that long.
    const std::shared_ptr<ProjectActions> actions = m_providers.read(projectProvider);
    try {
        co_await actions->addTodo(m_project.id, m_text, m_assigneeId);
    } catch (const std::exception &) {
        if (self) {
            m_error = hl::errorText(std::current_exception());
            Q_EMIT changed();
        }
        co_return Outcome::Failed;
    }
    co_return Outcome::Added;
}

QCoro::Task<void> AddTodoViewModel::addWithAppointment(AppointmentItem appointment)
{
    // The signed-in user is the creator, while the participants come from the dialog's item. A
    // missing place or note becomes empty text.
    const AppointmentModel row{.id = std::nullopt,
                               .creatorId = m_userId,
                               .partnerId = appointment.resourceIds,
                               .title = appointment.subject,
                               .location = appointment.location.value_or(QString()),
                               .detailContent = appointment.notes.value_or(QString()),
                               .color = appointment.color,
                               .createdAt = QDateTime::currentDateTime(),
                               .startTime = appointment.startTime,
                               .endTime = appointment.endTime,
                               .googleEventId = std::nullopt};
    const std::shared_ptr<AppointmentRepository> appointments = m_providers.read(appointmentRepo);
    const std::shared_ptr<ProjectActions> actions = m_providers.read(projectProvider);
    // The appointment goes first because the to-do needs its id. A failure here leaves the to-do
    // unwritten and goes straight to the caller.
    const QString appointmentId = co_await appointments->insertAppointment(row);
    try {
        co_await actions->addTodo(m_project.id, m_text, m_assigneeId, appointmentId);
    } catch (const std::exception &) {
        // C++ allows no co_await inside a handler, so the removal is spawned and the caller gets
        // the to-do's own error without waiting for it.
        const std::exception_ptr failure = std::current_exception();
        // The appointment was only wanted with its to-do.
        spawn(appointments->deleteAppointment(appointmentId),
              QStringLiteral("Error removing the appointment of a failed to-do: "));
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AddTodoViewModel::loadMembers()
{
    // The creator leads and repeated ids are dropped: creator a with collaborators b, a, b gives
    // a, b.
    QStringList ids{m_project.creatorId};
    for (const QString &collaborator : m_project.collaborators) {
        if (!ids.contains(collaborator))
            ids.append(collaborator);
    }
    const QPointer<AddTodoViewModel> self(this);
    const std::shared_ptr<UserListRepository> users = m_providers.read(userListRepository);
    AsyncValue<QList<UserProfileModel>> loaded;
    try {
        loaded = AsyncValue<QList<UserProfileModel>>::data(co_await users->fetchProfiles(ids));
    } catch (const std::exception &) {
        loaded = AsyncValue<QList<UserProfileModel>>::error(std::current_exception());
    }
    // The result stays in a local until this check, because m_members is gone if the view model
    // is.
    if (!self)
        co_return;
    m_members = std::move(loaded);
    Q_EMIT changed();
}

} // namespace hl

#include "moc_add_todo_view_model.cpp"
