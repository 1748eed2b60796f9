// hearthloom-services: the system's own services (the web-search chat, the spreadsheet parser, the
// transcripts) beside a hosted project, which has no place for them. They take the project's access
// tokens and reach its data only through its REST API, as the asking user.
// `hearthloom-services [--listen ADDRESS] [--port N]`, the project named by the environment
// (project_settings.h).
#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "base/log/console_output.h"
#include "base/async/shutdown_signals.h"
#include "http/gateway.h"
#include "jwt/project_tokens.h"
#include "project_services/project_rest.h"
#include "project_services/project_service_list.h"
#include "project_services/project_settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

using namespace hl;
using namespace hl::localbackend;

namespace {

// Differs from the local backend's 54321, so both can run on one machine with their defaults.
constexpr quint16 defaultPort = 54330;
constexpr int workerThreads = 4;

void printError(const QString &text)
{
    const QByteArray utf8 = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
}

} // namespace

int main(int argc, char **argv)
{
    const ConsoleOutput consoleOutput;
    // Qt's own event dispatcher, as in the local backend: it costs less per wake-up.
    qputenv("QT_NO_GLIB", "1");
    // Reads QT_NO_GLIB while choosing its event dispatcher, so the variable has to be set before
    // this line.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hearthloom-services"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The web-search chat, the spreadsheet parser and the transcripts beside a hosted project.\n"
        "The project: SUPABASE_URL, SUPABASE_ANON_KEY and (for HS256 tokens) SUPABASE_JWT_SECRET."));
    parser.addHelpOption();
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                          QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)."),
                                        QStringLiteral("N"), QString::number(defaultPort));
    parser.addOptions({listenOption, portOption});
    parser.process(app);

    bool portOk = false;
    // Kept wide until the range check, since 70000 narrowed to 16 bits would pass as 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        printError(QStringLiteral("--port needs a number from 0 to 65535"));
        return 2;
    }
    // Takes only literal addresses and looks up no names, so "localhost" gives a null address and
    // is refused.
    const QHostAddress address(parser.value(listenOption));
    if (address.isNull()) {
        printError(QStringLiteral("--listen needs an IP address, such as 127.0.0.1 or 0.0.0.0"));
        return 2;
    }

    ShutdownSignals shutdown;
    QObject::connect(&shutdown, &ShutdownSignals::requested, &app, &QCoreApplication::quit);
    try {
        // Read first, so a missing or wrong variable ends the program before anything listens. The
        // order of the declarations from here on matters: locals are destroyed in reverse, so the
        // services go first, and the gateway, tokens and REST access they were mounted with
        // outlive them.
        const ProjectSettings project = ProjectSettings::fromEnvironment();
        Gateway gateway(workerThreads);
        ProjectTokens tokens(project.jwtSecret, project.keySetUrl());
        // The address is fixed here, so the function returns its own copy at each call.
        ProjectRest rest([url = project.url] { return url; }, project.apiKey);
        ProjectServiceHost host{gateway, tokens, rest};
        // Mounted before listening, so the first request already finds its route. The list must
        // stay in scope while the event loop runs, because the services serve only as long as they
        // are kept.
        const auto services = mountProjectServices(host);
        // The result is the port really taken, which differs from the one asked for when that was
        // 0.
        const quint16 listening = gateway.listen(quint16(port), address);
        printLine(QStringLiteral("Serving the project at %1").arg(project.url.toString()));
        const QString shownAddress = address.protocol() == QAbstractSocket::IPv6Protocol
                                         ? QStringLiteral("[%1]").arg(address.toString())
                                         : address.toString();
        printLine(QStringLiteral("Project services ready at http://%1:%2").arg(shownAddress).arg(listening));
        // Runs inside the try block because the gateway and the services live only in this scope.
        QCoreApplication::exec();
    } catch (const AppException &error) {
        printError(error.message());
        return 1;
    }
    return 0;
}
