#pragma once

#include <QSet>
#include <QString>

namespace hl::localbackend {

// Which functions the gateway lets through without a valid token of the project, as the file the
// CLI deploys them with says (`supabase/config.toml`: `verify_jwt = false` under
// `[functions.<name>]`). Every other function keeps the check, as on a hosted project; so does every
// function when the file is missing or a function's setting cannot be read (said in the log).
class FunctionSettings
{
public:
    static FunctionSettings read(const QString &configPath);

    bool verifiesJwt(const QString &function) const { return !m_unchecked.contains(function); }

private:
    QSet<QString> m_unchecked;
};

} // namespace hl::localbackend
