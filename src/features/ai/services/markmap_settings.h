#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace hl {

// Where the mind-map page gets its scripts, where its files go, and its timers. Read from QSettings
// ("markmap/..."), each key falling back to its default.
struct MarkmapSettings
{
    // The page loads the bundled scripts from here unless `useCdn` is set.
    QUrl assetBaseUrl = QUrl(QStringLiteral("qrc:/markmap/"));
    bool useCdn = false;
    // A host name, with an optional port; anything else falls back to the default.
    QString cdnHost = QStringLiteral("cdn.jsdelivr.net");
    // A plain folder name under the temporary directory.
    QString tempFolderName = QStringLiteral("hearthloom-markmap");

    std::chrono::milliseconds statusCheckDelay{3000};
    std::chrono::milliseconds autoCloseDelay{300000};
    std::chrono::milliseconds closeWait{800};
    std::chrono::milliseconds deleteDelay{2000};

    static MarkmapSettings fromSettings();
};

} // namespace hl
