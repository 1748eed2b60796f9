// The program as a user starts it, signed in from an earlier run, who goes to the notes page at once:
// main.cpp's start-up, then "/notes" as soon as the signed-in window stands at its first page. It
// writes "notes-list rows=<n> rss-kb=<resident KiB>" to the error output when the note list first
// paints with at least HL_BENCH_NOTE_ROWS rows, for the start-up benchmark.
#include "app/router_provider.h"
#include "app/startup.h"
#include "app/web_view_module.h"
#include "base/log/console_output.h"
#include "base/state/provider_container.h"
#include "ui/first_frame.h"
#include "ui/light_theme.h"

#include <QAbstractItemView>
#include <QApplication>

#include <QCoroTask>

#include <cstdio>

namespace {

// Sends each new router of the main window on to the notes page, and reports the note list's
// first paint with all its rows.
class NotesPageProbe : public QObject
{
public:
    NotesPageProbe(hl::ProviderContainer &providers, int wantedRows) : m_wantedRows(wantedRows)
    {
        m_routers = providers.watch(hl::routerProvider,
                                    [this](const std::shared_ptr<hl::Router> &router) { follow(router); });
        follow(providers.read(hl::routerProvider));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_reported && watched->objectName() == QLatin1String("qt_scrollarea_viewport")) {
            auto *list = qobject_cast<QAbstractItemView *>(watched->parent());
            if (list && list->objectName() == QLatin1String("noteTree") && list->model() &&
                list->model()->rowCount() >= m_wantedRows) {
                m_reported = true;
                const int rows = list->model()->rowCount();
                // Once this paint is done.
                QMetaObject::invokeMethod(
                    this,
                    [rows] {
                        std::fprintf(stderr, "notes-list rows=%d rss-kb=%lld\n", rows,
                                     static_cast<long long>(hl::residentMemoryKiB()));
                        std::fflush(stderr);
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(const std::shared_ptr<hl::Router> &router)
    {
        m_router = router;
        if (!router)
            return;
        auto toNotes = [router](const QString &location) {
            if (location == hl::appInitialLocation)
                QMetaObject::invokeMethod(router.get(), [router] { router->go(QStringLiteral("/notes")); },
                                          Qt::QueuedConnection);
        };
        connect(router.get(), &hl::Router::locationChanged, this, toNotes);
        toNotes(router->location());
    }

    int m_wantedRows;
    bool m_reported = false;
    std::shared_ptr<hl::Router> m_router;
    hl::Subscription m_routers;
};

} // namespace

int main(int argc, char **argv)
{
    const hl::ConsoleOutput consoleOutput;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("hearthloom"));
    QCoreApplication::setApplicationName(QStringLiteral("hearthloom"));

    hl::applyLightTheme(app);
    hl::ProviderContainer providers;
    hl::useWebViewModule(providers);
    hl::Startup startup(hl::StartupServices::forProcess(providers, hl::SessionAccess::Owner), providers);
    if (const std::optional<int> exitCode = QCoro::waitFor(startup.run(app.arguments().mid(1))))
        return *exitCode;
    // The main window and its router stand once the run is back.
    const NotesPageProbe probe(providers, qEnvironmentVariableIntValue("HL_BENCH_NOTE_ROWS"));
    return app.exec();
}
