/*
 * Reads and writes appointment rows through the backend client, along with the list of Google
 * events still to be removed. Writes that carry a subject or times are checked before a request
 * goes out. Updates of a single row end in writeRow, which asks for the changed ids to learn
 * whether anything happened. Reads turn JSON rows into AppointmentModel values, either once or as
 * a live list fed by a realtime stream. Bulk inserts and deletes are cut into batches of
 * rowsPerStatement.
 */
#include "features/calendar/repo/appointment_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/rest/all_rows.h"
#include "backend/rest/condition.h"
#include "backend/rest/maybe_single_query.h"
#include "backend/rest/single_query.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <exception>

namespace hl {

namespace {

const QString appointmentsTable = QStringLiteral("appointments");
// These names serve in filters, in selected columns and as keys when an answer is read, so one
// constant keeps the request and the reading of it in step.
const QString appointmentIdColumn = QStringLiteral("id");
const QString creatorIdColumn = QStringLiteral("creator_id");
const QString googleEventIdColumn = QStringLiteral("google_event_id");
const QString googleSyncPendingColumn = QStringLiteral("google_sync_pending");
const QString googleRemovalsTable = QStringLiteral("appointment_google_removals");
// Rows per request: under the backend's cap on the rows one answer carries.
constexpr int rowsPerStatement = 500;

// Throws the text appointmentProblem gives; callers run this before their first co_await, so
// nothing is sent for a refused value.
void refuseProblem(const QString &subject, const QDateTime &start, const QDateTime &end)
{
    if (const std::optional<QString> problem = appointmentProblem(subject, start, end))
        throw AppException(*problem);
}

// Takes the source generator by value, so it lives in the coroutine's frame for as long as the
// caller keeps iterating. A row that fails to parse throws out of the loop and ends the sequence.
QCoro::AsyncGenerator<QList<AppointmentModel>> appointmentLists(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        QList<AppointmentModel> appointments;
        for (const QJsonValue &row : *it)
            appointments.append(AppointmentModel::fromJson(row.toObject()));
        co_yield appointments;
        co_await ++it;
    }
}

} // namespace

AppointmentRepository::AppointmentRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::Task<QString> AppointmentRepository::insertAppointment(AppointmentModel appointment) const
{
    refuseProblem(appointment.title, appointment.startTime, appointment.endTime);
    backend::RestQuery query = client().from(appointmentsTable).insert(appointment.toJson());
    query.select(appointmentIdColumn);
    const QJsonObject row = co_await query.single();
    co_return row.value(appointmentIdColumn).toString();
}

QCoro::Task<void> AppointmentRepository::updateAppointment(QString id, AppointmentEdit edit) const
{
    refuseProblem(edit.title, edit.startTime, edit.endTime);
    const QJsonObject values = edit.toJson();
    printLine(QStringLiteral("Update Appointment Data: ") +
              QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    co_await writeRow(std::move(id), values);
}

QCoro::Task<void> AppointmentRepository::moveAppointment(QString id, QDateTime start, QDateTime end,
                                                         std::optional<bool> googleSyncPending) const
{
    // Checked here without refuseProblem because no subject is at hand. Equal times pass: 10:00 to
    // 10:00 is accepted, 10:00 to 09:59 is refused.
    if (end < start)
        throw AppException(QStringLiteral("종료 시간은 시작 시간보다 빠를 수 없습니다."));
    QJsonObject values{{QStringLiteral("start_time"), toIsoLocal(start)},
                       {QStringLiteral("end_time"), toIsoLocal(end)}};
    // Left unset, the column is not in the update at all, so the stored flag stays as it is.
    if (googleSyncPending)
        values.insert(googleSyncPendingColumn, *googleSyncPending);
    co_await writeRow(std::move(id), values);
}

QCoro::Task<void> AppointmentRepository::settleGoogleSync(QString id, std::optional<QString> eventId) const
{
    QJsonObject values{{googleSyncPendingColumn, false}};
    if (eventId)
        values.insert(googleEventIdColumn, *eventId);
    co_await writeRow(std::move(id), values);
}

// Shared end of updateAppointment, moveAppointment and settleGoogleSync. Only the keys in `values`
// are written, so a column left out keeps its stored value. The parameters are taken by value
// because a coroutine can outlive the caller's arguments once it suspends.
QCoro::Task<void> AppointmentRepository::writeRow(QString id, QJsonObject values) const
{
    // The changed rows come back, so an edit the backend's rules turned into no change is told apart.
    const QJsonArray written = co_await client()
                                   .from(appointmentsTable)
                                   .update(values)
                                   .eq(appointmentIdColumn, id)
                                   .select(appointmentIdColumn);
    if (written.isEmpty())
        throw AppException(
            QStringLiteral("일정이 수정되지 않았습니다: 삭제되었거나 수정할 권한이 없는 일정입니다."));
}

QCoro::Task<void> AppointmentRepository::deleteAppointment(QString id) const
{
    // The ids of deleted rows are requested because a delete that matches nothing is no error in
    // itself; an empty answer is how it shows.
    const QJsonArray deleted = co_await client()
                                   .from(appointmentsTable)
                                   .deleteRows()
                                   .eq(appointmentIdColumn, id)
                                   .select(appointmentIdColumn);
    if (deleted.isEmpty())
        throw AppException(
            QStringLiteral("일정이 삭제되지 않았습니다: 일정은 만든 사람만 삭제할 수 있습니다."));
}

QCoro::Task<std::optional<AppointmentModel>> AppointmentRepository::getAppointment(QString id) const
{
    printLine(QStringLiteral("Fetching appointment with ID: ") + id);
    std::optional<QJsonObject> row;
    // Logs and rethrows the same exception, so the caller can tell a failed read from a missing
    // row, which gives nullopt below. Parsing stays outside the try, so a bad row is not printed
    // as a fetch error.
    try {
        row = co_await client().from(appointmentsTable).select().eq(appointmentIdColumn, id).maybeSingle();
    } catch (...) {
        printWarning(QStringLiteral("Error fetching appointment: ") + errorText(std::current_exception()));
        throw;
    }
    if (!row)
        co_return std::nullopt;
    const AppointmentModel appointment = AppointmentModel::fromJson(*row);
    printLine(QStringLiteral("Parsed appointment: ") + appointment.title + QStringLiteral(", ") +
              appointment.startTime.toString(Qt::ISODate));
    co_return appointment;
}

QCoro::AsyncGenerator<QList<AppointmentModel>> AppointmentRepository::getAppointments(QObject *until) const
{
    // This is a plain function, not a coroutine: the stream is opened, and a missing client
    // throws, at the call itself rather than at the first iteration.
    std::unique_ptr<backend::RealtimeStream> rows =
        client().from(appointmentsTable).stream({appointmentIdColumn}).listen();
    return appointmentLists(
        backend::liveRows(std::move(rows), until, QStringLiteral("The appointment list was closed.")));
}

QCoro::Task<void> AppointmentRepository::insertAppointments(QList<AppointmentModel> appointments) const
{
    // All entries are checked before the first batch, so one bad appointment at the end keeps the
    // whole list from being sent.
    for (const AppointmentModel &appointment : std::as_const(appointments))
        refuseProblem(appointment.title, appointment.startTime, appointment.endTime);
    // With 1200 appointments the batches start at 0, 500 and 1000 and hold 500, 500 and 200 rows.
    // Each batch is its own request, so earlier ones stay stored if a later one throws; an empty
    // list sends nothing.
    for (qsizetype first = 0; first < appointments.size(); first += rowsPerStatement) {
        QJsonArray rows;
        for (qsizetype i = first; i < std::min(appointments.size(), first + rowsPerStatement); ++i)
            rows.append(appointments.at(i).toJson());
        co_await client().from(appointmentsTable).insert(rows);
    }
}

QCoro::Task<QStringList> AppointmentRepository::deleteCreatorsAppointments(QString creatorId,
                                                                           QStringList ids) const
{
    QStringList deleted;
    for (qsizetype first = 0; first < ids.size(); first += rowsPerStatement) {
        QVariantList chunk;
        for (qsizetype i = first; i < std::min(ids.size(), first + rowsPerStatement); ++i)
            chunk.append(ids.at(i));
        // The creator filter stands beside the id filter, so the id of someone else's appointment
        // matches nothing and is just absent from the result.
        const QJsonArray rows = co_await client()
                                    .from(appointmentsTable)
                                    .deleteRows()
                                    .eq(creatorIdColumn, creatorId)
                                    .inFilter(appointmentIdColumn, chunk)
                                    .select(appointmentIdColumn);
        for (const QJsonValue &row : rows)
            deleted.append(row.toObject().value(appointmentIdColumn).toString());
    }
    co_return deleted;
}

QCoro::Task<QList<AppointmentModel>>
AppointmentRepository::getGoogleLinkedAppointments(QString creatorId) const
{
    backend::RestQuery query = client().from(appointmentsTable).select();
    // The creator must match, and either an event id is present or the sync is pending. A row with
    // no event id but a pending sync is included; one with neither is left out. Ordering by id
    // gives the paged read a fixed sequence.
    query.eq(creatorIdColumn, creatorId)
        .orFilter({backend::Condition::is(googleEventIdColumn, QVariant()).negated(),
                   backend::Condition::is(googleSyncPendingColumn, true)})
        .order(appointmentIdColumn);
    const QJsonArray rows = co_await backend::readAllRows(query);
    QList<AppointmentModel> appointments;
    for (const QJsonValue &row : rows)
        appointments.append(AppointmentModel::fromJson(row.toObject()));
    co_return appointments;
}

QCoro::Task<void> AppointmentRepository::rememberGoogleRemoval(QString creatorId, QString eventId) const
{
    // A pair already stored is skipped, so remembering the same removal again changes nothing.
    const QJsonObject removal{{creatorIdColumn, creatorId}, {googleEventIdColumn, eventId}};
    co_await client().from(googleRemovalsTable).upsert(removal, {.ignoreDuplicates = true}).execute();
}

QCoro::Task<QStringList> AppointmentRepository::googleRemovals(QString creatorId) const
{
    backend::RestQuery query = client().from(googleRemovalsTable).select(googleEventIdColumn);
    query.eq(creatorIdColumn, creatorId).order(googleEventIdColumn);
    const QJsonArray rows = co_await backend::readAllRows(query);
    QStringList eventIds;
    for (const QJsonValue &row : rows)
        eventIds.append(row.toObject().value(googleEventIdColumn).toString());
    co_return eventIds;
}

QCoro::Task<void> AppointmentRepository::forgetGoogleRemoval(QString creatorId, QString eventId) const
{
    co_await client()
        .from(googleRemovalsTable)
        .deleteRows()
        .eq(creatorIdColumn, creatorId)
        .eq(googleEventIdColumn, eventId)
        .execute();
}

QCoro::Task<bool> AppointmentRepository::checkGoogleEventExists(QString creatorId, QString eventId) const
{
    const QJsonArray rows = co_await client()
                                .from(appointmentsTable)
                                .select(appointmentIdColumn)
                                .eq(creatorIdColumn, creatorId)
                                .eq(googleEventIdColumn, eventId)
                                .limit(1)
                                .execute();
    co_return !rows.isEmpty();
}

backend::SupabaseClient &AppointmentRepository::client() const
{
    // The client is not owned here, and QPointer turns null when it is destroyed. Call this for
    // each request instead of keeping the reference across a co_await, as the client may be gone
    // when the coroutine resumes.
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

const Provider<std::shared_ptr<AppointmentRepository>> appointmentRepo{[](Ref &ref) {
    return std::make_shared<AppointmentRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
