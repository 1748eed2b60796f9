#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace hl::localbackend {

// The project hearthloom-services serves, as its environment names it:
//   SUPABASE_URL         the project's address (http or https)
//   SUPABASE_ANON_KEY    its public API key (the anon or publishable key), sent as `apikey`
//   SUPABASE_JWT_SECRET  its JWT secret, for HS256 tokens; optional: without it only tokens signed
//                        with the keys the project publishes are taken
// The secret is never printed.
struct ProjectSettings
{
    QUrl url;
    QString apiKey;
    QByteArray jwtSecret;

    // Where the project publishes the keys that sign its tokens.
    QUrl keySetUrl() const;

    // Throws AppException naming the variable that is missing or wrong.
    static ProjectSettings fromEnvironment();
};

} // namespace hl::localbackend
