#pragma once

#include "features/calendar/models/appointment_model.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// An appointment as the calendar shows it and the appointment dialogs hand it on: the row's id (none
// for one not stored yet), what the user edits, and the users it belongs to (its resource ids).
struct AppointmentItem
{
    std::optional<QString> id;
    QString subject;
    QDateTime startTime;
    QDateTime endTime;
    QColor color;
    std::optional<QString> location;
    std::optional<QString> notes;
    QStringList resourceIds;

    static AppointmentItem fromModel(const AppointmentModel &model);

    friend bool operator==(const AppointmentItem &, const AppointmentItem &) = default;
};

// What an edit writes to a stored appointment: the columns a user changes, nothing else, so the row's
// creator and creation time stay, and its Google event unless one is given.
struct AppointmentEdit
{
    QString title;
    std::optional<QString> location;
    std::optional<QString> detailContent;
    QDateTime startTime;
    QDateTime endTime;
    QColor color;
    QStringList partnerId;
    // The Google event made for a row that had none; written only when set.
    std::optional<QString> googleEventId;
    // Whether the creator's Google calendar still lacks the edit; written only when set.
    std::optional<bool> googleSyncPending;

    static AppointmentEdit fromItem(const AppointmentItem &item);
    QJsonObject toJson() const;
};

// Why an appointment with this subject and these times is refused, or none: an empty subject, or an
// end before the start.
std::optional<QString> appointmentProblem(const QString &subject, const QDateTime &start,
                                          const QDateTime &end);

} // namespace hl
