// One Google calendar mirror pass of 1,000 events against the loopback Google fake and the local
// backend: the first pass (every event a new row) and a pass that finds nothing changed. Beside the
// pass's time: the fake's answer to the listing alone (list_ms), the backend's part measured by the
// same reads and writes sent without the mirror (backend_ms), and what is left, the mirror's own work
// (own_ms, own_share of the pass).
#include "base/secrets/memory_secret_store.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/services/google_calendar_service.h"
#include "features/calendar/services/google_mirror.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/backend/local_backend.h"
#include "support/event_loop_wait.h"
#include "support/google/fake_google.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int eventCount = 1000;
constexpr int waitLimitMs = 120000;
const QString benchClientId = QStringLiteral("client-1.apps.example");
const QString benchClientSecret = QStringLiteral("client-secret-from-the-backend");

template<typename T>
T finish(QCoro::Task<T> &&task)
{
    return hl::bench::finishInEventLoop(std::move(task), waitLimitMs);
}

qint64 timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

void BM_GoogleMirrorPass(benchmark::State &state)
{
    const bool firstPass = state.range(0) == 1;
    hl::test::LocalBackend::instance().reset();
    hl::test::setBackendKey(QStringLiteral("google-client-secret"), benchClientSecret);
    hl::test::SignedInUser alice(QStringLiteral("alice@example.com"));
    hl::test::FakeGoogle google(benchClientId, benchClientSecret);
    google.setPageSize(250);
    QNetworkAccessManager browser;
    hl::GoogleCalendarService service(
        alice.client().functions(), std::make_shared<hl::MemorySecretStore>(), google.endpoints(),
        benchClientId, {.redirectPort = 0, .openBrowser = [&](const QUrl &url) {
                            QNetworkReply *reply = browser.get(QNetworkRequest(google.consent(url)));
                            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
                        }});
    if (!finish(service.signInWithGoogle())) {
        state.SkipWithError("Google sign-in failed");
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < eventCount; ++i) {
        const QDateTime start = now.addSecs(qint64(i - eventCount / 2) * 3 * 3600);
        google.addEvent(QStringLiteral("event %1").arg(i), start, start.addSecs(3600));
    }
    hl::AppointmentRepository rows(alice.client());
    hl::GoogleMirror mirror(service, rows, nullptr, [now] { return now; });
    const auto clear = [&] {
        QStringList ids;
        for (const hl::AppointmentModel &row : finish(rows.getGoogleLinkedAppointments(alice.userId())))
            ids.append(*row.id);
        finish(rows.deleteCreatorsAppointments(alice.userId(), ids));
    };
    if (!firstPass)
        finish(mirror.mirror(alice.userId()));

    qint64 passMs = 0;
    qint64 listMs = 0;
    qint64 backendMs = 0;
    for (auto _ : state) {
        if (firstPass)
            clear();
        passMs += timed([&] { finish(mirror.mirror(alice.userId())); });
        // The same traffic without the mirror: the listing, the row read and, on a first pass, the inserts.
        const QList<hl::AppointmentModel> stored = finish(rows.getGoogleLinkedAppointments(alice.userId()));
        if (firstPass)
            clear();
        listMs += timed([&] { finish(service.listEventsBetween(now.addDays(-60), now.addDays(180))); });
        backendMs += timed([&] {
            finish(rows.getGoogleLinkedAppointments(alice.userId()));
            if (firstPass)
                finish(rows.insertAppointments(stored));
        });
    }
    const double iterations = double(state.iterations());
    const double ownMs = std::max(0.0, double(passMs - listMs - backendMs) / iterations);
    state.counters["pass_ms"] = passMs / iterations;
    state.counters["list_ms"] = listMs / iterations;
    state.counters["backend_ms"] = backendMs / iterations;
    state.counters["own_ms"] = ownMs;
    state.counters["own_share"] = passMs > 0 ? ownMs / (passMs / iterations) : 0.0;
    hl::test::clearBackendKeys();
}
BENCHMARK(BM_GoogleMirrorPass)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"first"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
