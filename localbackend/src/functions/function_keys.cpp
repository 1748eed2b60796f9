/*
 * Keeps service keys in a JSON object on disk and merges them with environment variables into the
 * secrets handed to functions. One table ties each key's name to its variable and its secret, and
 * the lookups walk it. Nothing is cached: reads parse the file anew, and changes load the whole
 * object, edit it and write it back.
 */
#include "functions/function_keys.h"

#include "base/error/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace hl::localbackend {

FunctionKeys::FunctionKeys(const QString &dataDir)
    : m_path(QDir(dataDir).filePath(QStringLiteral("function-keys.json")))
{
}

namespace {

struct KnownKey
{
    const char *name;
    const char *variable;
    const char *secret;
};

// A key missing from this table never reaches secrets(), even if the file holds it.
constexpr KnownKey knownKeys[] = {
    {"openai", "HL_OPENAI_KEY", "OPENAI_API_KEY"},
    {"upstage", "HL_UPSTAGE_KEY", "UPSTAGE_API_KEY"},
    {"openrouter", "HL_OPENROUTER_KEY", "OPENROUTER_API_KEY"},
    {"google-client-secret", "HL_GOOGLE_CLIENT_SECRET", "GOOGLE_CLIENT_SECRET"},
    {"iproyal-proxy-auth", "HL_IPROYAL_PROXY_AUTH", "IPROYAL_PROXY_AUTH"},
    {"iproyal-proxy-endpoint", "HL_IPROYAL_PROXY_ENDPOINT", "IPROYAL_PROXY_ENDPOINT"},
};

} // namespace

const QStringList &FunctionKeys::names()
{
    static const QStringList known = [] {
        QStringList list;
        for (const KnownKey &key : knownKeys)
            list.append(QLatin1String(key.name));
        return list;
    }();
    return known;
}

bool FunctionKeys::isKnown(const QString &name)
{
    return names().contains(name);
}

QString FunctionKeys::environmentVariable(const QString &name)
{
    for (const KnownKey &key : knownKeys) {
        if (name == QLatin1String(key.name))
            return QLatin1String(key.variable);
    }
    return {};
}

QHash<QString, QString> FunctionKeys::secrets() const
{
    const QJsonObject file = load();
    QHash<QString, QString> secrets;
    for (const KnownKey &key : knownKeys) {
        // An empty variable counts as unset: with HL_OPENAI_KEY="" and "openai": "abc" in the
        // file, OPENAI_API_KEY becomes "abc".
        QString value = qEnvironmentVariable(key.variable);
        if (value.isEmpty())
            value = file.value(QLatin1String(key.name)).toString();
        if (!value.isEmpty())
            secrets.insert(QLatin1String(key.secret), value);
    }
    return secrets;
}

bool FunctionKeys::isSetInFile(const QString &name) const
{
    return !load().value(name).toString().isEmpty();
}

void FunctionKeys::set(const QString &name, const QString &value) const
{
    // The name is stored unchecked; isKnown() is the test for callers to make first.
    QJsonObject keys = load();
    keys.insert(name, value);
    save(keys);
}

bool FunctionKeys::unset(const QString &name) const
{
    QJsonObject keys = load();
    if (!keys.contains(name))
        return false;
    keys.remove(name);
    save(keys);
    return true;
}

QJsonObject FunctionKeys::load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing file, broken JSON or a top level that is no object all read as no keys.
    return QJsonDocument::fromJson(file.readAll()).object();
}

void FunctionKeys::save(const QJsonObject &keys) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failure
    // before that leaves the old keys in place.
    QSaveFile file(m_path);
    // Owner-only before a single byte is written.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(keys).toJson()) < 0 || !file.commit())
        throw AppException(QStringLiteral("Could not write %1").arg(m_path));
}

} // namespace hl::localbackend
