#pragma once

#include <QString>
#include <QUrl>

namespace hl {

// The donation service's page of an account: the configured base address (HL_DONATION_BASE_URL, or
// the setting "donation/baseUrl") followed by the account name as one path segment, so that a name
// holding '/', '?', '#' or blanks cannot point the browser anywhere else. An invalid URL for a blank
// name.
QUrl donationPageUrl(const QString &accountName);
QUrl donationPageUrl(const QUrl &base, const QString &accountName);

// The donation service's home page, where an account is made: the configured base address.
QUrl donationServiceHome();

// Whether a link may be handed to the browser: http, https and mailto only.
bool isOpenableLink(const QUrl &url);

} // namespace hl
