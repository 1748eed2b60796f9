/*
 * Checks a feed for a newer release shortly after start and then at a fixed interval, and
 * announces a find through updateAvailable; it installs nothing. The provider takes the feed host
 * from the environment. initialize has to run first: it validates the host, sets m_initialized,
 * starts the timer and, after a delay, makes the first check, while the timer later calls the same
 * checkForUpdates. Errors in fetching or reading the feed end in the log instead of reaching the
 * caller.
 */
#include "features/shell/services/auto_updater_service.h"

#include "base/async/spawn.h"
#include "base/config/environment.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/net/http_client.h"
#include "features/shell/services/appcast_parser.h"
#include "features/shell/services/stack_trace.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>

#include <QCoroTimer>

namespace hl {
namespace {

// Far beyond any release list; a feed this big is not one.
constexpr qsizetype maxFeedBytes = 4 * 1024 * 1024;

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

// Takes copies only: the updater may be gone when the answer comes.
QCoro::Task<std::optional<UpdateInfo>> fetchNewestUpdate(std::shared_ptr<HttpClient> http, QUrl feedUrl,
                                                         std::chrono::milliseconds timeLimit,
                                                         QString currentVersion)
{
    HttpRequest request;
    request.url = feedUrl;
    request.timeout = timeLimit;
    request.headers = {{"Accept", "application/rss+xml, application/xml;q=0.9, text/xml;q=0.8"}};
    const HttpResponse response = co_await http->send(std::move(request));
    // Tested before parsing, so a larger body never reaches the XML reader; exactly 4194304 bytes
    // still passes.
    if (response.body.size() > maxFeedBytes)
        throw AppException(QStringLiteral("The update feed is too large."));
    co_return newestUpdate(parseAppcast(response.body), currentVersion);
}

} // namespace

const Provider<std::shared_ptr<AutoUpdaterService>> autoUpdaterServiceProvider{[](Ref &) {
    AutoUpdaterOptions options;
    const QString host = environment()
                             .value(QString::fromLatin1(AutoUpdaterService::feedHostKey))
                             .value_or(QString())
                             .trimmed();
    // An unset or blank value leaves feedHost empty, which checkForUpdates treats as having
    // nowhere to look.
    if (!host.isEmpty())
        options.feedHost = QUrl(host, QUrl::StrictMode);
    return std::make_shared<AutoUpdaterService>(std::move(options));
}};

AutoUpdaterService::AutoUpdaterService(AutoUpdaterOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_http(std::make_shared<HttpClient>())
{
}

AutoUpdaterService::~AutoUpdaterService() = default;

QUrl AutoUpdaterService::feedUrl() const
{
    const QUrl path(QString::fromLatin1(feedPath));
    // Without a host this is a bare path, used for the log lines only, since no request is then
    // made.
    return m_options.feedHost.isEmpty() ? path : m_options.feedHost.resolved(path);
}

// Stores nothing: it checks the configured host and throws if the host cannot be used, which makes
// initialize stop before the timer starts. An empty host passes.
void AutoUpdaterService::setFeedUrl()
{
    const QUrl &host = m_options.feedHost;
    if (host.isEmpty())
        return;
    if (!host.isValid() || host.host().isEmpty())
        throw AppException(QStringLiteral("The update feed host is not a valid address."));
    // The feed decides which download the user is sent to, so it must come from where it claims to.
    if (host.scheme() != u"https" && !(host.scheme() == u"http" && isLoopback(host)))
        throw AppException(QStringLiteral("The update feed must be fetched over HTTPS."));
}

QCoro::Task<void> AutoUpdaterService::initialize()
{
    // A second run would connect the timer again and double every later check. After a refused
    // host the flag is still false, so initialize can be called again.
    if (m_initialized)
        co_return;
    QPointer<AutoUpdaterService> self(this);
    try {
        printLine(QStringLiteral("🚀 Initializing auto updater..."));
        // A user name or password in the address is left out of the log.
        printLine(QStringLiteral("📡 Feed URL: ") + feedUrl().toString(QUrl::RemoveUserInfo));
        setFeedUrl();
        printLine(QStringLiteral("✅ Feed URL set successfully"));
        printLine(
            QStringLiteral("⏰ Check interval set: %1 seconds")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(m_options.checkInterval).count()));
        // Set before the wait below, so a call made during the delay returns at once, and because
        // checkForUpdates refuses to run without it.
        m_initialized = true;
        printLine(QStringLiteral("✨ Auto updater initialized successfully"));
        startPeriodicChecks();
        printLine(QStringLiteral("🔍 Performing initial update check..."));
        co_await QCoro::sleepFor(m_options.firstCheckDelay);
        // The service may have been destroyed during the sleep, and no member may be used then.
        if (!self)
            co_return;
        co_await checkForUpdates();
    } catch (...) {
        // The updater only informs; a failed start leaves the app as it is.
        printWarning(QStringLiteral("❌ Failed to initialize auto updater: ") +
                     errorText(std::current_exception()));
    }
}

void AutoUpdaterService::startPeriodicChecks()
{
    // The timer starts before the first check, so its first tick comes one full interval from
    // here. With the default options that means a check after 2 seconds and the next 86400 seconds
    // after the start.
    m_periodicCheck.setInterval(m_options.checkInterval);
    connect(&m_periodicCheck, &QTimer::timeout, this,
            [this] { spawn(checkForUpdates(), QStringLiteral("❌ Error checking for updates: ")); });
    m_periodicCheck.start();
}

QCoro::Task<void> AutoUpdaterService::checkForUpdates()
{
    if (!m_initialized) {
        printWarning(QStringLiteral("❌ Auto updater not initialized"));
        co_return;
    }
    printLine(QStringLiteral("🔍 Checking for updates at: ") + feedUrl().toString(QUrl::RemoveUserInfo));
    QPointer<AutoUpdaterService> self(this);
    std::optional<UpdateInfo> update;
    std::exception_ptr failure;
    try {
        // Without a configured host there is nowhere to look, which is not an error.
        if (!m_options.feedHost.isEmpty()) {
            update = co_await fetchNewestUpdate(m_http, feedUrl(), m_options.checkTimeLimit,
                                                m_options.currentVersion);
        }
    } catch (...) {
        // Kept rather than logged here, so that the test for a destroyed service comes first; if
        // the service has gone, the result and the failure are both dropped.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        printWarning(QStringLiteral("❌ Error checking for updates: ") + errorText(failure));
        printWarning(QStringLiteral("Stack trace: ") + currentStackTrace());
        co_return;
    }
    printLine(QStringLiteral("✅ Update check completed"));
    if (update) {
        // Stored before the signal, so the member already holds the release when slots run. A
        // check that finds nothing leaves an earlier find in place, and a release still on offer
        // is announced again at each check.
        m_availableUpdate = update;
        Q_EMIT updateAvailable(*update);
    }
}

} // namespace hl

#include "moc_auto_updater_service.cpp"
