#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// One row of `appointments`. Times are local wall-clock values; they are written with their UTC
// offset, so the stored instant is the one the user picked.
struct AppointmentModel
{
    std::optional<QString> id;
    QString creatorId;
    // The users the appointment belongs to, in order; the first is normally the creator.
    QStringList partnerId;
    QString title;
    std::optional<QString> location;
    std::optional<QString> detailContent;
    QColor color;
    QDateTime createdAt;
    QDateTime startTime;
    QDateTime endTime;
    std::optional<QString> googleEventId;
    // Copied in from the creator's Google calendar: never shown to the creator's followers.
    bool importedFromGoogle = false;
    // A change of the title, place, notes or times that the creator's Google calendar has not taken
    // yet (or, without an event, a row whose event Google failed to make): the next mirror pass sends
    // it to Google rather than copying Google's older event over it.
    bool googleSyncPending = false;

    // Reads a row; a missing required key, a value of the wrong kind or a colour that is not "#rrggbb"
    // throws AppException.
    static AppointmentModel fromJson(const QJsonObject &row);
    // The insert form: every column but `id`; `google_event_id` only when there is one.
    QJsonObject toJson() const;

    friend bool operator==(const AppointmentModel &, const AppointmentModel &) = default;
};

// "#rrggbb" in lower case; the alpha is dropped.
QString appointmentColorText(const QColor &color);
// The six digits after "#", fully opaque; anything after them is ignored. Throws AppException when
// they are missing or not hexadecimal.
QColor appointmentColorFromText(const QString &text);

} // namespace hl
