#pragma once

#include "base/state/provider.h"
#include "features/calendar/models/appointment_item.h"
#include "features/calendar/models/appointment_model.h"

#include <QJsonObject>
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

// The `appointments` table. Rows are changed by id alone; the backend decides who may read, edit and
// delete which row (creator, participants, the creator's followers). Every failure reaches the caller.
class AppointmentRepository
{
public:
    explicit AppointmentRepository(backend::SupabaseClient &client);

    // Stores a new row and gives its id. An empty subject or an end before the start is refused with
    // AppException before anything is sent.
    QCoro::Task<QString> insertAppointment(AppointmentModel appointment) const;
    // Writes the edited columns of that row. Refused like an insert; an edit that changes no row (gone,
    // or not the caller's to edit) throws AppException saying so.
    QCoro::Task<void> updateAppointment(QString id, AppointmentEdit edit) const;
    // Writes only the start and end of that row (a drag or resize), and whether the creator's Google
    // calendar still lacks the move when that is given; refused and reported like an edit.
    QCoro::Task<void> moveAppointment(QString id, QDateTime start, QDateTime end,
                                      std::optional<bool> googleSyncPending = std::nullopt) const;
    // Google took that row's change: the row no longer waits, and carries `eventId` when given (the
    // event made for it). Reported like an edit.
    QCoro::Task<void> settleGoogleSync(QString id, std::optional<QString> eventId) const;
    // Deletes that row; one that is not deleted (gone, or not created by the caller) throws.
    QCoro::Task<void> deleteAppointment(QString id) const;
    // The row of that id, or none when there is none (or it is not the caller's to read); a failed
    // read throws.
    QCoro::Task<std::optional<AppointmentModel>> getAppointment(QString id) const;
    // Every row the signed-in user may read, again after every change. Ends when `until` is destroyed; a
    // row that cannot be read or a refused stream ends it with that error.
    QCoro::AsyncGenerator<QList<AppointmentModel>> getAppointments(QObject *until = nullptr) const;
    // Stores several new rows in as few statements as it can; refused like an insert, before anything
    // is sent, when one of them is.
    QCoro::Task<void> insertAppointments(QList<AppointmentModel> appointments) const;
    // Deletes those rows of that creator; the ids of rows not deleted are left out of the answer.
    QCoro::Task<QStringList> deleteCreatorsAppointments(QString creatorId, QStringList ids) const;
    // Every row of that creator that carries a Google event id or waits for Google to take a change,
    // over as many pages as it takes.
    QCoro::Task<QList<AppointmentModel>> getGoogleLinkedAppointments(QString creatorId) const;
    // The creator's Google events whose appointments were deleted here while Google kept them: kept
    // until Google deletes them too, so that no mirror pass brings them back.
    QCoro::Task<void> rememberGoogleRemoval(QString creatorId, QString eventId) const;
    QCoro::Task<QStringList> googleRemovals(QString creatorId) const;
    QCoro::Task<void> forgetGoogleRemoval(QString creatorId, QString eventId) const;
    // Whether a row of that creator carries that Google event id. Rows others share with the creator
    // do not count: their events are not the creator's to import.
    QCoro::Task<bool> checkGoogleEventExists(QString creatorId, QString eventId) const;

private:
    backend::SupabaseClient &client() const;
    // Writes `values` into that row; one that changes no row (gone, or not the caller's to edit) throws.
    QCoro::Task<void> writeRow(QString id, QJsonObject values) const;

    QPointer<backend::SupabaseClient> m_client;
};

// The one AppointmentRepository, over the container's backend client.
extern const Provider<std::shared_ptr<AppointmentRepository>> appointmentRepo;

} // namespace hl
