/*
 * Reads an `appointments` row from JSON, writes one for insertion, and converts its colour to and
 * from text. Reading turns each time into local time and writing goes through toIsoLocal, so code
 * in between works with wall-clock values.
 */
#include "features/calendar/models/appointment_model.h"

#include "base/error/app_exception.h"
#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonArray>

#include <algorithm>

namespace hl {

namespace {

// A stored 01:00 UTC reads as 10:00 on a machine nine hours ahead; the instant is the same.
QDateTime localTime(const JsonRow &row, QStringView field)
{
    return row.dateTime(field).toLocalTime();
}

} // namespace

// The model is filled field by field and returned at the end, so a read that throws leaves the
// caller with no half-filled row.
AppointmentModel AppointmentModel::fromJson(const QJsonObject &json)
{
    const JsonRow row(json, QStringLiteral("appointments row"));
    AppointmentModel model;
    model.id = row.optionalId(u"id");
    model.creatorId = row.text(u"creator_id");
    for (const QJsonValue &partner : row.list(u"partner_id"))
        model.partnerId.append(partner.toString());
    model.title = row.text(u"title");
    model.location = row.optionalText(u"location");
    model.detailContent = row.optionalText(u"detail_content");
    model.color = appointmentColorFromText(row.text(u"color"));
    model.createdAt = localTime(row, u"created_at");
    model.startTime = localTime(row, u"start_time");
    model.endTime = localTime(row, u"end_time");
    model.googleEventId = row.optionalText(u"google_event_id");
    model.importedFromGoogle = row.flag(u"imported_from_google");
    model.googleSyncPending = row.flag(u"google_sync_pending");
    return model;
}

QJsonObject AppointmentModel::toJson() const
{
    QJsonObject json{
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("partner_id"), QJsonArray::fromStringList(partnerId)},
        {QStringLiteral("title"), title},
        {QStringLiteral("color"), appointmentColorText(color)},
        {QStringLiteral("location"), nullableJson(location)},
        {QStringLiteral("detail_content"), nullableJson(detailContent)},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
        {QStringLiteral("start_time"), toIsoLocal(startTime)},
        {QStringLiteral("end_time"), toIsoLocal(endTime)},
        {QStringLiteral("imported_from_google"), importedFromGoogle},
        {QStringLiteral("google_sync_pending"), googleSyncPending},
    };
    if (googleEventId)
        json.insert(QStringLiteral("google_event_id"), *googleEventId);
    return json;
}

QString appointmentColorText(const QColor &color)
{
    // The mask cuts off the alpha byte, and padding to six digits keeps leading zeros: plain blue
    // gives "#0000ff", not "#ff".
    return QStringLiteral("#%1").arg(color.rgb() & 0xffffff, 6, 16, QLatin1Char('0')).toLower();
}

QColor appointmentColorFromText(const QString &text)
{
    // The first character is skipped without being looked at. "#1a2b3cff" yields "1a2b3c", while
    // "#fff" yields three digits and is refused below.
    const QString digits = text.mid(1, 6);
    const bool hex = digits.size() == 6 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
                         return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
                     });
    // Checked before converting because toUInt() returns 0 for text it cannot read, which would
    // pass for black.
    if (!hex)
        throw AppException(QStringLiteral("Not an appointment colour: \"%1\"").arg(text));
    return QColor::fromRgb(QRgb(0xff000000u | digits.toUInt(nullptr, 16)));
}

} // namespace hl
