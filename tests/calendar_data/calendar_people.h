#pragma once

#include "features/calendar/models/appointment_model.h"
#include "support/ai_session/signed_in_user.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>

namespace hl::test {

// Three users of the local backend, each signed in on a client of their own: alice makes
// appointments, bob takes part in them, carol follows alice.
struct CalendarPeople
{
    CalendarPeople();

    SignedInUser alice{QStringLiteral("alice@example.com")};
    SignedInUser bob{QStringLiteral("bob@example.com")};
    SignedInUser carol{QStringLiteral("carol@example.com")};
};

// An appointment of `creator` with the participants given, tomorrow from 10:00 to 11:00 local time.
AppointmentModel appointmentOf(const QString &creator, const QStringList &partners, const QString &title);

// The message of the failure `task` ends with, or empty when it succeeds.
template<typename T>
QString failureOf(QCoro::Task<T> &&task);

} // namespace hl::test

#include "base/error/error_text.h"
#include "support/async_wait.h"

template<typename T>
QString hl::test::failureOf(QCoro::Task<T> &&task)
{
    try {
        hl::test::waitFor(std::move(task));
    } catch (...) {
        return errorText(std::current_exception());
    }
    return {};
}
