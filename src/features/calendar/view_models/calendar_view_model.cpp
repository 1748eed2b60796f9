/*
 * Joins the signed-in user, the appointment stream, the editor and the Google mirror into one
 * object that a page observes through signals. A change of sign-in lands in followUser(), which
 * swaps the per-user subscriptions and asks for a first mirror pass; a change of the rows lands in
 * readAppointments(), which sets the status line and feeds the reminders. No copy of the rows is
 * kept: the getters read the providers afresh. Mirror requests go through the throttle, whose
 * fired() starts mirror(). The writes are coroutines that may outlive this object, so each takes a
 * QPointer before waiting and tests it before it emits.
 */
#include "features/calendar/view_models/calendar_view_model.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/calendar/services/appointment_editor.h"
#include "features/calendar/services/appointment_reminder_follower.h"
#include "features/calendar/services/google_mirror.h"
#include "features/calendar/services/sync_throttle.h"
#include "features/calendar/view_models/appointment_notice.h"
#include "features/calendar/view_models/appointment_providers.h"
#include "features/calendar/view_models/project_view_model.h"
#include "notify/notification_service.h"

#include <QPointer>

#include <algorithm>

namespace hl {

namespace {

// Used by edit() and move(), which get no lead from their callers; create() is given one.
std::chrono::seconds defaultReminderLead()
{
    return std::chrono::duration_cast<std::chrono::seconds>(NotificationService::defaultPreNotificationTime);
}

// What a new appointment stores: the signed-in user creates it, absent place and notes as empty text.
AppointmentModel newAppointmentRow(const AppointmentItem &item, const QString &userId)
{
    // The item's own id is not taken over: the id stays as a fresh AppointmentModel has it.
    AppointmentModel row;
    row.creatorId = userId;
    row.partnerId = item.resourceIds;
    row.title = item.subject;
    row.location = item.location.value_or(QString());
    row.detailContent = item.notes.value_or(QString());
    row.color = item.color;
    row.createdAt = QDateTime::currentDateTime();
    row.startTime = item.startTime;
    row.endTime = item.endTime;
    return row;
}

} // namespace

CalendarViewModel::CalendarViewModel(ProviderContainer &providers, QObject *parent)
    : QObject(parent), m_providers(providers), m_mirrorTrigger(new SyncThrottle(SyncThrottle::defaultWindow, this))
{
    // Connected before followUser() runs below, because that call may already request a pass.
    connect(m_mirrorTrigger, &SyncThrottle::fired, this, &CalendarViewModel::mirror);
    m_auth = providers.watch(authStateProvider, [this] { followUser(); });
    m_appointments = providers.watch(appointmentStreamProvider, [this] { readAppointments(); });
    // Both are run once by hand to take over what the providers already hold. Signals sent from
    // here reach no outside listener yet, so the owner has to read the getters once after
    // construction.
    followUser();
    readAppointments();
}

CalendarViewModel::~CalendarViewModel() = default;

std::optional<QList<AppointmentModel>> CalendarViewModel::appointments() const
{
    // An error hides the rows even when a value is still held, so the views do not show a list
    // that the status line calls unreadable.
    const AsyncValue<QList<AppointmentModel>> rows = m_providers.read(appointmentStreamProvider);
    if (!rows.hasValue() || rows.hasError())
        return std::nullopt;
    return rows.value();
}

std::optional<AppointmentModel> CalendarViewModel::storedRow(const QString &id) const
{
    // While the rows load or after a failure the list searched is empty, so the answer is the same
    // as for an unknown id.
    const QList<AppointmentModel> rows = appointments().value_or(QList<AppointmentModel>());
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const AppointmentModel &r) { return r.id == id; });
    if (row == rows.end())
        return std::nullopt;
    return *row;
}

std::optional<UserProfileModel> CalendarViewModel::ownProfile() const
{
    if (m_userId.isEmpty())
        return std::nullopt;
    const AsyncValue<UserProfileModel> own = m_providers.read(userProfileProvider(m_userId));
    if (!own.hasValue() || own.hasError())
        return std::nullopt;
    return own.value();
}

QList<UserProfileModel> CalendarViewModel::followedUsers() const
{
    if (m_userId.isEmpty())
        return {};
    const AsyncValue<QList<UserProfileModel>> users = m_providers.read(followUserStreamProvider(m_userId));
    return users.hasValue() && !users.hasError() ? users.value() : QList<UserProfileModel>();
}

bool CalendarViewModel::takesNewAppointmentsIn(const QString &resourceId) const
{
    // An empty resource id stands for no particular row and is accepted. Signed in as "u1", the
    // ids "" and "u1" pass and "u2" does not; signed out, none does.
    return !m_userId.isEmpty() && (resourceId.isEmpty() || resourceId == m_userId);
}

QCoro::Task<void> CalendarViewModel::create(AppointmentItem item, std::chrono::seconds lead)
{
    QPointer<CalendarViewModel> self(this);
    const std::shared_ptr<AppointmentEditor> editor = m_providers.read(appointmentEditorProvider);
    // There is no catch here: a failed write has to reach the awaiting caller. The row is built
    // before the wait, so a change of user during the write does not alter its creator.
    const AppointmentWrite write = co_await editor->create(newAppointmentRow(item, m_userId), lead);
    const Notice notice = appointmentWriteNotice(QString(), write);
    if (self && !notice.text.isEmpty())
        Q_EMIT self->noticeRequested(notice);
}

QCoro::Task<void> CalendarViewModel::edit(AppointmentModel row, AppointmentItem item)
{
    QPointer<CalendarViewModel> self(this);
    const std::shared_ptr<AppointmentEditor> editor = m_providers.read(appointmentEditorProvider);
    const AppointmentWrite write = co_await editor->edit(std::move(row), AppointmentEdit::fromItem(item), m_userId,
                                                         defaultReminderLead());
    // No test for an empty notice as in create(), since an edit has a success text of its own.
    if (self)
        Q_EMIT self->noticeRequested(appointmentWriteNotice(QStringLiteral("일정이 수정되었습니다."), write));
}

QCoro::Task<void> CalendarViewModel::move(QString id, QDateTime start, QDateTime end)
{
    // The row may have left the list since the view drew it; then there is nothing to move and
    // nothing is told.
    const std::optional<AppointmentModel> row = storedRow(id);
    if (!row)
        co_return;
    QPointer<CalendarViewModel> self(this);
    const std::shared_ptr<AppointmentEditor> editor = m_providers.read(appointmentEditorProvider);
    std::optional<AppointmentWrite> write;
    std::exception_ptr failure;
    try {
        write = co_await editor->move(*row, start, end, m_userId, defaultReminderLead());
    } catch (...) {
        // The handler just keeps the error and logs it. The text for the page is set further down,
        // after the test that this object still exists.
        failure = std::current_exception();
        qCWarning(logArea()).noquote() << QStringLiteral("Error moving appointment: ") + errorText(failure);
    }
    if (!self)
        co_return;
    // The failure text stays on the status line until the stream next reports, when
    // readAppointments() sets the line anew.
    if (!write) {
        // The stored row did not move; the views show it where it is and say why.
        setStatus(appointmentFailureNotice(QStringLiteral("일정을 옮기지 못했습니다: "), failure));
        co_return;
    }
    const Notice notice = appointmentWriteNotice(QString(), *write);
    if (!notice.text.isEmpty())
        Q_EMIT noticeRequested(notice);
}

QCoro::Task<void> CalendarViewModel::remove(AppointmentModel row)
{
    QPointer<CalendarViewModel> self(this);
    const std::shared_ptr<AppointmentEditor> editor = m_providers.read(appointmentEditorProvider);
    std::optional<AppointmentWrite> write;
    std::exception_ptr failure;
    try {
        write = co_await editor->remove(std::move(row), m_userId);
    } catch (...) {
        failure = std::current_exception();
        qCWarning(logArea()).noquote() << QStringLiteral("Error deleting appointment: ") + errorText(failure);
    }
    if (!self)
        co_return;
    // Either `write` or `failure` is set at this point, so the page gets one message, whichever
    // way the deletion ended.
    Q_EMIT noticeRequested(write ? appointmentWriteNotice(QStringLiteral("일정이 삭제되었습니다."), *write)
                                 : Notice::failure(appointmentFailureNotice(
                                       QStringLiteral("일정 삭제에 실패했습니다: "), failure)));
}

void CalendarViewModel::requestMirror()
{
    // The id is empty until a user has first signed in. It is kept after signing out, which is why
    // mirror() tests m_userId as well.
    if (!m_mirroredUserId.isEmpty())
        m_mirrorTrigger->request();
}

void CalendarViewModel::followUser()
{
    const AsyncValue<std::optional<backend::User>> auth = m_providers.read(authStateProvider);
    // An auth state that is loading or failed counts as signed out.
    const std::optional<backend::User> user =
        auth.hasValue() && !auth.hasError() ? auth.value() : std::optional<backend::User>();
    const QString userId = user ? user->id() : QString();
    // A repeated auth state for the same user ends here, so the subscriptions are not rebuilt and
    // no second default project check is started.
    if (userId == m_userId)
        return;
    // Set before the signals below, so that a slot calling userId(), ownProfile() or
    // followedUsers() already gets the new user's answer.
    m_userId = userId;
    m_followed = userId.isEmpty() ? Subscription()
                                  : m_providers.watch(followUserStreamProvider(userId),
                                                      [this] { Q_EMIT peopleChanged(); });
    m_ownProfile = userId.isEmpty() ? Subscription()
                                    : m_providers.watch(userProfileProvider(userId),
                                                        [this] { Q_EMIT peopleChanged(); });
    Q_EMIT userChanged();
    Q_EMIT peopleChanged();
    if (userId.isEmpty())
        return;
    spawn(m_providers.read(projectProvider)->ensureDefaultProject(), QStringLiteral("Error creating project: "));
    // Once per user; later passes come with the page or the application coming back.
    if (m_mirroredUserId != userId) {
        // Only the last user is remembered. If A signs in, out and in again, one pass is requested
        // here; if B signs in between, A's return requests another.
        m_mirroredUserId = userId;
        m_mirrorTrigger->request();
    }
}

void CalendarViewModel::readAppointments()
{
    const AsyncValue<QList<AppointmentModel>> rows = m_providers.read(appointmentStreamProvider);
    const QString status =
        rows.hasError() ? appointmentFailureNotice(QStringLiteral("일정을 불러오지 못했습니다: "), rows.error())
                        : QString();
    // Must run before setStatus(), which overwrites the text compared here. A failure that repeats
    // with the same text is logged once.
    if (rows.hasError() && status != m_status)
        qCWarning(logArea()).noquote() << QStringLiteral("Error loading appointments: ") + rows.errorText();
    setStatus(status);
    // A failed or unfinished load must not reach the reminders as a list: missing appointments
    // would look deleted, and their reminders would go with them.
    if (rows.hasValue() && !rows.hasError())
        m_providers.read(appointmentReminderFollowerProvider)->follow(rows.value());
    Q_EMIT appointmentsChanged();
}

void CalendarViewModel::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    Q_EMIT statusChanged();
}

void CalendarViewModel::mirror()
{
    // The profile is read each time, so switching the link off in the settings stops the passes.
    if (m_userId.isEmpty())
        return;
    // The id is passed by value, so a pass under way keeps its user even when another one signs
    // in.
    spawn(mirrorAndTell(m_userId), QStringLiteral("Error syncing with Google Calendar: "));
}

QCoro::Task<void> CalendarViewModel::mirrorAndTell(QString userId)
{
    QPointer<CalendarViewModel> self(this);
    std::optional<GoogleMirrorCounts> counts;
    std::exception_ptr failure;
    try {
        counts = co_await startGoogleMirror(m_providers, userId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the test of `self`, so a failed pass leaves a trace in the log even when the
    // page is gone.
    if (failure) {
        qCWarning(logArea()).noquote()
            << QStringLiteral("Error syncing with Google Calendar: ") + errorText(failure);
        if (self)
            Q_EMIT self->noticeRequested(googleMirrorFailureNotice());
        co_return;
    }
    // None: the profile does not ask for the mirror, or it could not connect.
    if (!self || !counts)
        co_return;
    const Notice notice = googleMirrorNotice(*counts);
    if (!notice.text.isEmpty())
        Q_EMIT noticeRequested(notice);
}

} // namespace hl

#include "moc_calendar_view_model.cpp"
