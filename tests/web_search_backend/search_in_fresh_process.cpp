/*
 * Runs one web search in a child copy of this test binary and collects what it printed. The parent
 * hands over the backend's address and the login in the environment and the query as an argument.
 * The child signs in, searches, prints a prefixed line for each result and reports success in its
 * exit code. The parent then sorts the output into result urls and other lines.
 */
#include "search_in_fresh_process.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/secrets/memory_secret_store.h"
#include "base/state/provider_container.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"
#include "websearch/web_search_service.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace hl::test {

namespace {

constexpr char serveModeName[] = "web-search-once";
// Marks result urls on standard output, which other console lines share. The child writes it and
// the parent strips it.
const QString resultPrefix = QStringLiteral("result ");
// The login travels in the environment, never on the command line.
const QString backendUrlVariable = QStringLiteral("HL_TEST_BACKEND_URL");
const QString anonKeyVariable = QStringLiteral("HL_TEST_BACKEND_ANON_KEY");
const QString emailVariable = QStringLiteral("HL_TEST_BACKEND_EMAIL");
const QString passwordVariable = QStringLiteral("HL_TEST_BACKEND_PASSWORD");
// The parent waits 10 seconds longer than this, so a hung search normally ends with the child's
// own exit code 2 before the parent kills it.
constexpr int childTimeoutMs = 60000;

// Starts out as a failure: the exit code stays 1 unless the search gets to its end.
struct Outcome
{
    bool done = false;
    int exitCode = 1;
};

// The parameters are taken by value because the coroutine is still running after its caller's
// expression has ended, when references could dangle.
QCoro::Task<void> signInAndSearch(QString query, std::shared_ptr<Outcome> outcome)
{
    try {
        backend::SupabaseClient client(QUrl(qEnvironmentVariable(qPrintable(backendUrlVariable))),
                                       qEnvironmentVariable(qPrintable(anonKeyVariable)),
                                       std::make_unique<MemorySecretStore>());
        co_await client.auth().initialize();
        // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
        const QString email = qEnvironmentVariable(qPrintable(emailVariable));
        const QString password = qEnvironmentVariable(qPrintable(passwordVariable));
        co_await client.auth().signInWithPassword(email, password);
        ProviderContainer providers;
        // Has to come before the search, because the search client is made once and settles on its
        // proxy then.
        useBackendClient(providers, client);

        WebSearchService service(providers);
        const QList<WebSearchResult> results = co_await service.performWebSearch(query);
        for (const WebSearchResult &result : results)
            printLine(resultPrefix + result.url);
        outcome->exitCode = 0;
    } catch (...) {
        // Goes to standard error, which the parent passes through, so it does not turn up among
        // the console lines.
        std::fprintf(stderr, "search failed: %s\n", qPrintable(errorText(std::current_exception())));
    }
    // Set after a failure too, or searchOnce would wait until its time-out.
    outcome->done = true;
}

// The child's side: "<binary> --serve web-search-once <query>".
int searchOnce(const QStringList &arguments)
{
    // Shared with the task, which may outlive a hung wait.
    auto outcome = std::make_shared<Outcome>();
    // The task starts at once and runs on without its handle; the outcome is the only way back to
    // it.
    signInAndSearch(arguments.value(0), outcome);
    if (!hl::test::waitUntil([&outcome] { return outcome->done; }, childTimeoutMs))
        return 2;
    return outcome->exitCode;
}

} // namespace

HL_REGISTER_SERVE_MODE(serveModeName, searchOnce);

ChildSearch searchInFreshProcess(const BackendLogin &login, const QString &query,
                                 const QProcessEnvironment &overrides)
{
    const LocalBackend &backend = LocalBackend::instance();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(backendUrlVariable, backend.url().toString());
    environment.insert(anonKeyVariable, backend.anonKey());
    environment.insert(emailVariable, login.email);
    environment.insert(passwordVariable, login.password);
    // Inserted last, so an override replaces an inherited variable of the same name.
    environment.insert(overrides);

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--serve"), QString::fromLatin1(serveModeName), query});
    // The fakes the child talks to live in this process: keep its event loop turning meanwhile.
    if (!hl::test::waitUntil([&child] { return child.state() == QProcess::NotRunning; },
                             childTimeoutMs + 10000)) {
        child.kill();
        // Lets the killed process end before its QProcess is destroyed. The default result
        // returned next carries exit code -1.
        child.waitForFinished();
        return {};
    }

    ChildSearch search;
    // A crashed process has no meaningful exit code, so -1 stands in for it.
    search.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(resultPrefix))
            search.resultUrls << line.mid(resultPrefix.size());
        else
            search.consoleLines << line;
    }
    return search;
}

} // namespace hl::test
