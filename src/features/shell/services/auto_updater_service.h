#pragma once

#include "base/state/provider.h"
#include "features/shell/models/update_info.h"
#include "features/shell/services/auto_updater_options.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class HttpClient;

// Looks for a newer release in the update feed (an appcast) shortly after start-up and then daily, and
// announces one with updateAvailable() for the window to show. It only tells: downloading and
// installing are left to the user, so nothing fetched here is ever run.
class AutoUpdaterService : public QObject
{
    Q_OBJECT
public:
    static constexpr auto feedPath = "/orvendal-release/updates/appcast.xml";
    // The `.env` key naming the feed's host, e.g. https://updates.example.com
    static constexpr auto feedHostKey = "UPDATE_FEED_HOST";

    explicit AutoUpdaterService(AutoUpdaterOptions options, QObject *parent = nullptr);
    ~AutoUpdaterService() override;

    // Sets the updater up, starts the daily checks and completes after the first check (which has a
    // time limit). Failures are printed, never thrown. Does nothing the second time.
    QCoro::Task<void> initialize();

    // Checks the feed now. Failures are printed, never thrown.
    QCoro::Task<void> checkForUpdates();

    bool isInitialized() const { return m_initialized; }
    QUrl feedUrl() const;
    std::optional<UpdateInfo> availableUpdate() const { return m_availableUpdate; }
    QString currentVersion() const { return m_options.currentVersion; }

Q_SIGNALS:
    void updateAvailable(const hl::UpdateInfo &update);

private:
    void setFeedUrl();
    void startPeriodicChecks();
    QCoro::Task<std::optional<UpdateInfo>> findUpdate();

    AutoUpdaterOptions m_options;
    bool m_initialized = false;
    QTimer m_periodicCheck;
    std::shared_ptr<HttpClient> m_http;
    std::optional<UpdateInfo> m_availableUpdate;
};

// The container's one updater, its feed host taken from the `.env` loaded before its first read.
extern const Provider<std::shared_ptr<AutoUpdaterService>> autoUpdaterServiceProvider;

} // namespace hl
