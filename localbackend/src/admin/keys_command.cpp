// hearthloom-localbackend keys [--data-dir DIR] set <name> [value|-]
//                                               unset <name>
//                                               list
//                                               user <email> <provider> [value|-]
// Sets the service keys the key functions hand out, and a user's own provider keys (the app has no
// screen for those). Values are read from standard input when "-" or absent, and never printed.
#include "admin/secret_input.h"
#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "core/admin_command.h"
#include "core/admin_session.h"
#include "db/pg_connection.h"
#include "db/pg_result.h"
#include "functions/function_keys.h"

#include <QStandardPaths>
#include <QStringList>

namespace hl::localbackend {

namespace {

// Each provider's columns in `users`; the provider named on the command line only picks a row.
struct ProviderColumns
{
    const char *provider;
    const char *keyColumn;
    // Set to true by the same update that stores the key, so the two columns change together.
    const char *flagColumn;
};

constexpr ProviderColumns providers[] = {
    {"openai", "openai_api_key", "has_openai_key"},
    {"anthropic", "anthropic_api_key", "has_anthropic_key"},
    {"gemini", "gemini_api_key", "has_gemini_key"},
    {"grok", "grok_api_key", "has_grok_key"},
    {"openrouter", "openrouter_api_key", "has_openrouter_key"},
};

// Only the key names are filled in at %1. The providers are spelled out by hand, so a new row in
// the table above needs its name added here too.
const QString usage = QStringLiteral(
    "usage: hearthloom-localbackend keys [--data-dir DIR] <command>\n"
    "  set <name> [value|-]                 set a key the functions hand out\n"
    "  unset <name>                         remove it\n"
    "  list                                 which keys are set (names only)\n"
    "  user <email> <provider> [value|-]    set a user's own provider key\n"
    "Without a value (or with -) the value is read from standard input, which keeps it out of the\n"
    "shell history. Key names: %1. Providers: openai, anthropic, gemini, grok, openrouter.");

// The 2 travels back through runKeys as its result for a malformed command; an empty value or an
// unknown user is thrown as an AppException instead.
int usageError()
{
    printLine(usage.arg(FunctionKeys::names().join(QStringLiteral(", "))));
    return 2;
}

QString valueArgument(const QStringList &arguments, qsizetype index, const QString &prompt)
{
    // value() gives an empty string past the end of the list, so an absent value, an empty one and
    // "-" all lead to readSecret. The callers write only after this returns, so the throw below
    // leaves things as they were.
    const QString given = arguments.value(index);
    const QString value = given.isEmpty() || given == u"-" ? readSecret(prompt) : given;
    if (value.isEmpty())
        throw AppException(QStringLiteral("An empty value was given; nothing was changed."));
    return value;
}

int setKey(const FunctionKeys &keys, const QStringList &arguments)
{
    const QString name = arguments.value(1);
    // The command word itself is arguments[0], so "set <name> <value>" has three entries. An
    // unquoted value with a space in it makes four and is refused rather than cut short.
    if (!FunctionKeys::isKnown(name) || arguments.size() > 3)
        return usageError();
    keys.set(name, valueArgument(arguments, 2, QStringLiteral("Value for %1: ").arg(name)));
    printLine(QStringLiteral("Set %1 in %2").arg(name, keys.filePath()));
    if (!qEnvironmentVariableIsEmpty(FunctionKeys::environmentVariable(name).toLatin1().constData()))
        printLine(QStringLiteral("Note: %1 is set in this environment and wins where it is set too.")
                      .arg(FunctionKeys::environmentVariable(name)));
    return 0;
}

int unsetKey(const FunctionKeys &keys, const QStringList &arguments)
{
    const QString name = arguments.value(1);
    // The size must match exactly, as there is no optional value here.
    if (!FunctionKeys::isKnown(name) || arguments.size() != 2)
        return usageError();
    // Removing a key that was not set is reported but still returns 0, so a script can repeat the
    // command.
    printLine(keys.unset(name) ? QStringLiteral("Removed %1").arg(name)
                               : QStringLiteral("%1 was not set").arg(name));
    return 0;
}

int listKeys(const FunctionKeys &keys)
{
    for (const QString &name : FunctionKeys::names()) {
        const QString variable = FunctionKeys::environmentVariable(name);
        QString where = QStringLiteral("not set");
        // The environment is looked at first because it wins over the file: a key set in both
        // places is shown with its variable. A variable that exists but is empty counts as not set
        // and falls through to the file.
        if (!qEnvironmentVariableIsEmpty(variable.toLatin1().constData()))
            where = QStringLiteral("set by %1").arg(variable);
        else if (keys.isSetInFile(name))
            where = QStringLiteral("set");
        printLine(QStringLiteral("%1: %2").arg(name, where));
    }
    return 0;
}

int setUserKey(const QString &dataDir, const QStringList &arguments)
{
    const QString email = arguments.value(1);
    const QString provider = arguments.value(2);
    const ProviderColumns *columns = nullptr;
    // The match is exact and case-sensitive, so "OpenAI" finds no row. The pointer then stays null
    // and the command ends with the usage text before a secret is asked for.
    for (const ProviderColumns &candidate : providers) {
        if (provider == QLatin1String(candidate.provider))
            columns = &candidate;
    }
    if (email.isEmpty() || !columns || arguments.size() > 4)
        return usageError();
    // Read before the session is made, so that no session is held open during the prompt and an
    // empty value ends the command without one.
    const QString value = valueArgument(arguments, 3, QStringLiteral("%1 key for %2: ").arg(provider, email));

    AdminSession session(dataDir);
    // The column names come from the fixed table above, never from the command line.
    const QByteArray sql = QByteArray("update public.users set ") + columns->keyColumn + " = $1, " +
                           columns->flagColumn + " = true where email = $2";
    // The value and the address are bound as $1 and $2, so quotes in either cannot alter the
    // statement; column names cannot be bound, which is why they are concatenated.
    const PgResult result = session.connection().exec(sql, {value, email});
    // An update that matches no row still succeeds in SQL, so the row count is what reveals an
    // unknown address.
    if (result.affectedRows() == 0)
        throw AppException(QStringLiteral("No user has the e-mail address %1").arg(email));
    printLine(QStringLiteral("Set the %1 key of %2").arg(provider, email));
    return 0;
}

int runKeys(const QStringList &given)
{
    QStringList arguments = given;
    QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/localbackend");
    // The option is recognised only in first place, in both its forms. It is cut off so that the
    // command word lands at index 0, where the handlers expect it: "--data-dir /tmp/x unset
    // <name>" becomes "unset <name>".
    if (arguments.value(0) == u"--data-dir") {
        if (arguments.size() < 2)
            return usageError();
        dataDir = arguments.at(1);
        arguments = arguments.mid(2);
    } else if (arguments.value(0).startsWith(QLatin1String("--data-dir="))) {
        // Drops the 11 characters of the prefix and keeps the rest as the directory.
        dataDir = arguments.at(0).mid(int(qstrlen("--data-dir=")));
        arguments = arguments.mid(1);
    }

    const FunctionKeys keys(dataDir);
    const QString command = arguments.value(0);
    if (command == u"set")
        return setKey(keys, arguments);
    if (command == u"unset")
        return unsetKey(keys, arguments);
    // With extra arguments "list" falls through to the usage text, as an unknown or absent command
    // does.
    if (command == u"list" && arguments.size() == 1)
        return listKeys(keys);
    if (command == u"user")
        return setUserKey(dataDir, arguments);
    return usageError();
}

} // namespace

// runKeys has internal linkage, so it is handed over here, in the file that defines it.
HL_LOCALBACKEND_COMMAND(keys, "keys", "set the keys the functions hand out, and users' provider keys",
                        runKeys);

} // namespace hl::localbackend
