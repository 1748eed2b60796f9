#pragma once

#include "features/shell/models/update_info.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace hl {

// Reads an appcast: an RSS document whose items are releases. Per item: title, pubDate, link,
// description, and, in the appcast's own namespace (on the item or its enclosure), version,
// shortVersionString, releaseNotesLink and os; the enclosure's url is the download. Items without a
// version are left out. Throws AppException when the document is not well-formed RSS.
QList<UpdateInfo> parseAppcast(const QByteArray &xml);

// The highest release newer than `currentVersion` meant for this system, if any. Releases whose
// version cannot be read are passed over.
std::optional<UpdateInfo> newestUpdate(const QList<UpdateInfo> &releases, const QString &currentVersion,
                                       const QString &operatingSystem = QStringLiteral("linux"));

} // namespace hl
