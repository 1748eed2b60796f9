// hearthloom-localbackend: the local stand-in of the hosted backend, for development, tests and
// offline use. `hearthloom-localbackend [--data-dir DIR] [--port N] [--write-env PATH]
// [--confirm-email] [--throwaway-data] [--max-rows N] [--exposed-schemas LIST]` runs the gateway;
// `hearthloom-localbackend <command> ...` runs an admin command.
#include "base/async/shutdown_signals.h"
#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "base/log/console_output.h"
#include "core/admin_command.h"
#include "core/backend.h"
#include "core/env_file.h"
#include "core/epoll_event_dispatcher.h"
#include "webchat/web_chat_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>

using namespace hl;
using namespace hl::localbackend;

namespace {

constexpr quint16 defaultPort = 54321;

// Writes the bytes with fwrite and a length, so a percent sign in the message is not taken for a
// format.
void printError(const QString &text)
{
    const QByteArray utf8 = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
}

// One line per registered command, made for the description that --help prints, so a newly
// registered command shows up there without a change here.
QString commandSummary()
{
    QString text = QStringLiteral("Commands (run with --help for their options):");
    for (const AdminCommand &command : adminCommands())
        text += QStringLiteral("\n  %1  %2").arg(QLatin1String(command.name), QLatin1String(command.summary));
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first in main, so it is destroyed last, after the backend and the application.
    const ConsoleOutput consoleOutput;
    // Each request passes the event loop twice: its wait costs the least on epoll.
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
    // The dispatcher has to be installed before this construction: an application that finds none
    // creates Qt's default one for its thread.
    QCoreApplication app(argc, argv);
    // Both names shape AppLocalDataLocation and thereby the default of --data-dir, so they must be
    // set before that option is built. With no organization the folder has one level less: on
    // Linux usually ~/.local/share/hearthloom/localbackend.
    QCoreApplication::setApplicationName(QStringLiteral("hearthloom"));
    QCoreApplication::setOrganizationName(QString());

    const QStringList arguments = QCoreApplication::arguments();
    // Entry 0 is the program itself, so the first real argument decides. Commands are looked up
    // before the option parser exists, since it would refuse options it does not know. An argument
    // such as --port names no command and falls through to the gateway.
    if (arguments.size() > 1) {
        if (const AdminCommand *command = findAdminCommand(arguments[1])) {
            try {
                // The command gets only what follows its name, and its result becomes the exit
                // status: of `program command a b` it sees a and b.
                return command->run(arguments.mid(2));
            } catch (const AppException &error) {
                printError(error.message());
                return 1;
            }
        }
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The local backend: a gateway over a private PostgreSQL cluster.\n") +
        commandSummary());
    parser.addHelpOption();
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"), QStringLiteral("Folder for the cluster, keys and files."),
        QStringLiteral("DIR"),
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
            QStringLiteral("/localbackend"));
    // The default is given as text because it takes the same way through parsing and range check
    // as a value typed by the user.
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                        QStringLiteral("N"), QString::number(defaultPort));
    const QCommandLineOption envOption(
        QStringLiteral("write-env"),
        QStringLiteral("Once ready, set SUPABASE_URL, SUPABASE_ANON_KEY and the base URLs of the spreadsheet "
                       "parser and the transcript service in this file."),
        QStringLiteral("PATH"));
    const QCommandLineOption confirmOption(
        QStringLiteral("confirm-email"),
        QStringLiteral("Sign-up mails a link that confirms the address; until it is followed the account "
                       "cannot sign in (as on a hosted project)."));
    const QCommandLineOption throwawayOption(
        QStringLiteral("throwaway-data"),
        QStringLiteral("The data folder is scratch (tests): skip flushing writes to disk. Faster, but an "
                       "operating-system crash or a power cut may leave the database unreadable."));
    // The default comes from a default-made BackendOptions, so the number shown by --help and the
    // one used cannot drift apart.
    const QCommandLineOption maxRowsOption(
        QStringLiteral("max-rows"),
        QStringLiteral("The most rows one REST read answers with; longer results are cut (as on a hosted "
                       "project, whose default is the default here)."),
        QStringLiteral("N"), QString::number(BackendOptions().maxRows));
    const QCommandLineOption schemasOption(
        QStringLiteral("exposed-schemas"),
        QStringLiteral("The schemas the REST API serves, comma-separated; the first is the one a request "
                       "gets unless it names another (as a hosted project's exposed schemas)."),
        QStringLiteral("LIST"), BackendOptions().exposedSchemas.join(QLatin1Char(',')));
    parser.addOptions(
        {dataDirOption, portOption, envOption, confirmOption, throwawayOption, maxRowsOption, schemasOption});
    // Ends the process itself after --help or an unknown option, so the code below runs only with
    // options that parsed.
    parser.process(app);

    bool portOk = false;
    // Parsed as a wide number first, because narrowing at once would turn 70000 into port 4464.
    // Text that is no number, negative numbers included, clears portOk; 0 passes and asks for a
    // free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        printError(QStringLiteral("--port needs a number from 0 to 65535"));
        return 2;
    }
    bool maxRowsOk = false;
    const qint64 maxRows = parser.value(maxRowsOption).toLongLong(&maxRowsOk);
    if (!maxRowsOk || maxRows < 1) {
        printError(QStringLiteral("--max-rows needs a number of at least 1"));
        return 2;
    }

    // Names are trimmed, so "public, api" gives public and api. Empty pieces are kept for the
    // check below: "public,,api" or an empty value yields an empty name and is refused. The order
    // is kept too, since the first schema is the default one.
    QStringList schemas;
    for (const QString &name : parser.value(schemasOption).split(QLatin1Char(',')))
        schemas << name.trimmed();
    // The catalog's own schemas would show every role's view of the whole database.
    const bool schemasUsable = !schemas.contains(QString()) &&
                               !schemas.contains(QStringLiteral("pg_catalog")) &&
                               !schemas.contains(QStringLiteral("information_schema")) &&
                               QSet<QString>(schemas.begin(), schemas.end()).size() == schemas.size();
    // The set drops duplicates, so a smaller size than the list's betrays them: "public,public"
    // makes a set of 1 against a list of 2.
    if (!schemasUsable) {
        printError(QStringLiteral("--exposed-schemas needs distinct schema names separated by commas, "
                                  "other than pg_catalog and information_schema"));
        return 2;
    }

    // Built only after all option checks, so a bad value exits with 2 before there is a backend.
    // It is declared after the application and therefore destroyed before it.
    Backend backend(parser.value(dataDirOption),
                    BackendOptions{.confirmEmail = parser.isSet(confirmOption),
                                   .throwawayData = parser.isSet(throwawayOption),
                                   .maxRows = maxRows,
                                   .exposedSchemas = schemas});
    // Connected before the start, so the request to stop is already tied to quit when the event
    // loop begins.
    ShutdownSignals shutdown;
    QObject::connect(&shutdown, &ShutdownSignals::requested, &app, &QCoreApplication::quit);
    try {
        // The cast loses nothing, as the port was checked to be at most 65535. The start has to
        // come before the uses of url() below: with port 0 the address is settled only once the
        // gateway listens.
        backend.start(quint16(port));
        // The .env file and the ready line both come once the gateway answers; the ready line last,
        // so that whoever waits for it finds the file written.
        if (parser.isSet(envOption))
            updateEnvFile(
                parser.value(envOption),
                {{QStringLiteral("SUPABASE_URL"), backend.url().toString()},
                 {QStringLiteral("SUPABASE_ANON_KEY"), QString::fromUtf8(backend.secrets().anonKey)},
                 {QStringLiteral("HL_EXCEL_PARSER_BASE_URL"),
                  backend.url().toString() + QStringLiteral("/spreadsheet")},
                 {QStringLiteral("HL_TRANSCRIPT_BASE_URL"),
                  backend.url().toString() + QStringLiteral("/transcript-service")},
                 {QStringLiteral("HL_WEB_CHAT_BASE_URL"),
                  backend.url().toString() + QLatin1String(WebChatService::basePath)}});
        // Printed with or without --write-env.
        printLine(QStringLiteral("anon key: %1").arg(QString::fromUtf8(backend.secrets().anonKey)));
        printLine(QStringLiteral("Local backend ready at %1").arg(backend.url().toString()));
    } catch (const AppException &error) {
        // An AppException from the start or the env file ends with status 1, which a script can
        // tell from the 2 of an unusable option value.
        printError(error.message());
        return 1;
    }
    // Runs until quit is called. Its result is not passed on, so a requested shutdown gives status
    // 0; the backend is destroyed after the return.
    QCoreApplication::exec();
    return 0;
}
