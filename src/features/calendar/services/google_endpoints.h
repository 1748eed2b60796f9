#pragma once

#include <QString>
#include <QUrl>

namespace hl {

// Where Google's sign-in, token and Calendar services answer. Each base address can be set by a
// variable (process environment, then the app's `.env`) so a self-hosted set-up or a test can point
// them elsewhere: HL_GOOGLE_ACCOUNTS_BASE_URL (the consent page), HL_GOOGLE_TOKEN_BASE_URL (the token
// endpoint) and HL_GOOGLE_API_BASE_URL (the Calendar API).
struct GoogleEndpoints
{
    QUrl accounts;
    QUrl tokens;
    QUrl api;

    // Google's own addresses, or the configured ones.
    static GoogleEndpoints configured();

    QUrl authorizationUrl() const;
    QUrl tokenUrl() const;
    // `path` below the Calendar API's root ("calendars/primary/events").
    QUrl calendarUrl(const QString &path) const;
};

} // namespace hl
