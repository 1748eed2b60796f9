#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace hl {

// How the updater is set up. The feed's host is configuration of the installation; without one the
// updater goes through its motions but looks nowhere.
struct AutoUpdaterOptions
{
    QUrl feedHost;
    QString currentVersion = QStringLiteral(HL_VERSION);
    std::chrono::milliseconds firstCheckDelay = std::chrono::seconds(2);
    std::chrono::milliseconds checkInterval = std::chrono::seconds(86400);
    // Start-up waits for the first check, so a feed that never answers must not hold it for long.
    std::chrono::milliseconds checkTimeLimit = std::chrono::seconds(10);
};

} // namespace hl
