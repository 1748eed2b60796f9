/*
 * Supplies the users and the sample appointment that the calendar tests share. The constructor
 * only adds the follow relation, written by SQL; appointmentOf returns a model that is not stored
 * yet, for a test to adjust and insert.
 */
#include "calendar_people.h"

#include "support/backend/local_backend.h"

namespace hl::test {

CalendarPeople::CalendarPeople()
{
    // The members are initialised before this body runs, so both ids exist by now.
    LocalBackend::instance().sql(
        QStringLiteral("insert into public.user_follows (follower_id, following_id) values ($1, $2)"),
        {carol.userId(), alice.userId()});
}

AppointmentModel appointmentOf(const QString &creator, const QStringList &partners, const QString &title)
{
    const QDateTime start(QDate::currentDate().addDays(1), QTime(10, 0));
    return AppointmentModel{.id = std::nullopt,
                            .creatorId = creator,
                            .partnerId = partners,
                            .title = title,
                            .location = QStringLiteral("Room 4"),
                            .detailContent = std::nullopt,
                            .color = QColor(0x21, 0x96, 0xf3),
                            .createdAt = QDateTime::currentDateTime(),
                            .startTime = start,
                            .endTime = start.addSecs(3600),
                            .googleEventId = std::nullopt};
}

} // namespace hl::test
