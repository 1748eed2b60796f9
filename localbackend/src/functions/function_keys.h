#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace hl::localbackend {

// The service keys the key-handing functions give to signed-in users: this backend's stand-in for
// the secrets a hosted project sets with `supabase secrets set`. They are kept in
// `<data-dir>/function-keys.json` (owner-only), where an environment variable of the same key wins.
// There is no built-in value: an unset key stays unset.
//
//   name                     environment variable        the functions' secret
//   openai                   HL_OPENAI_KEY               OPENAI_API_KEY
//   upstage                  HL_UPSTAGE_KEY              UPSTAGE_API_KEY
//   openrouter               HL_OPENROUTER_KEY           OPENROUTER_API_KEY
//   google-client-secret     HL_GOOGLE_CLIENT_SECRET     GOOGLE_CLIENT_SECRET
//   iproyal-proxy-auth       HL_IPROYAL_PROXY_AUTH       IPROYAL_PROXY_AUTH      ("user:password")
//   iproyal-proxy-endpoint   HL_IPROYAL_PROXY_ENDPOINT   IPROYAL_PROXY_ENDPOINT  ("host:port")
class FunctionKeys
{
public:
    explicit FunctionKeys(const QString &dataDir);

    static const QStringList &names();
    static bool isKnown(const QString &name);
    static QString environmentVariable(const QString &name);

    // Each set key by the name of its secret: the environment's value, else the file's. Read afresh
    // on every call, so a key set while the backend runs takes effect at once.
    QHash<QString, QString> secrets() const;
    bool isSetInFile(const QString &name) const;
    // Throw AppException when the file cannot be written.
    void set(const QString &name, const QString &value) const;
    // Returns whether the file held the key.
    bool unset(const QString &name) const;

    const QString &filePath() const { return m_path; }

private:
    QJsonObject load() const;
    void save(const QJsonObject &keys) const;

    QString m_path;
};

} // namespace hl::localbackend
