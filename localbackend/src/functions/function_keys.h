#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl::localbackend {

// The service keys the key-handing functions give to signed-in users. They are this backend's own
// settings: `<data-dir>/function-keys.json` (owner-only), where an environment variable of the
// same key wins. There is no built-in value: an unset key stays unset.
//
//   name                     environment variable
//   openai                   HL_OPENAI_KEY
//   upstage                  HL_UPSTAGE_KEY
//   openrouter               HL_OPENROUTER_KEY
//   google-client-secret     HL_GOOGLE_CLIENT_SECRET
//   iproyal-proxy-auth       HL_IPROYAL_PROXY_AUTH      ("user:password")
//   iproyal-proxy-endpoint   HL_IPROYAL_PROXY_ENDPOINT  ("host:port")
class FunctionKeys
{
public:
    explicit FunctionKeys(const QString &dataDir);

    static const QStringList &names();
    static bool isKnown(const QString &name);
    static QString environmentVariable(const QString &name);

    // The environment's value, else the file's; read afresh on every call, so a key set while the
    // backend runs takes effect at once.
    std::optional<QString> value(const QString &name) const;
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
