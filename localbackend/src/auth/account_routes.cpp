#include "auth/account_routes.h"

#include "auth/auth_refusal.h"
#include "auth/auth_reply.h"
#include "auth/credentials.h"
#include "auth/session_issuer.h"
#include "auth/signed_in_caller.h"
#include "db/transaction.h"

#include <QJsonDocument>

namespace hl::localbackend {

namespace {

QJsonObject userJson(Transaction &transaction, const QString &userId)
{
    const PgResult row = transaction.exec("select auth.user_json($1::uuid)::text", {userId});
    if (row.rowCount() == 0 || row.isNull(0, 0))
        throw AuthRefusal(404, QStringLiteral("user_not_found"),
                          QStringLiteral("User from sub claim in JWT does not exist"));
    return QJsonDocument::fromJson(row.bytes(0, 0)).object();
}

void changePassword(Transaction &transaction, const QString &userId, const QString &password)
{
    credentials::checkPasswordStrength(password);
    const PgResult same = transaction.exec("select encrypted_password is not null and encrypted_password = "
                                           "extensions.crypt($2, encrypted_password) "
                                           "from auth.users where id = $1::uuid",
                                           {userId, password});
    if (same.rowCount() > 0 && same.text(0, 0) == QLatin1String("t"))
        throw AuthRefusal(422, QStringLiteral("same_password"),
                          QStringLiteral("New password should be different from the old password."));
    transaction.exec(
        "update auth.users set encrypted_password = extensions.crypt($2, extensions.gen_salt('bf')), "
        "updated_at = now() where id = $1::uuid",
        {userId, password});
}

void changeEmail(Transaction &transaction, const QString &userId, const QString &email)
{
    const QString normalised = credentials::normalisedEmail(email);
    const PgResult taken = transaction.exec("select 1 from auth.users where email = $1 and id <> $2::uuid",
                                            {normalised, userId});
    if (taken.rowCount() > 0)
        throw AuthRefusal(422, QStringLiteral("email_exists"),
                          QStringLiteral("A user with this email address has already been registered"));
    transaction.exec("update auth.users set email = $2, email_confirmed_at = now(), updated_at = now() "
                     "where id = $1::uuid",
                     {userId, normalised});
}

} // namespace

AccountRoutes::AccountRoutes(ConnectionPool &pool, const JwtCodec &codec, const SessionIssuer &issuer)
    : m_pool(pool), m_codec(codec), m_issuer(issuer)
{
}

HttpResponse AccountRoutes::signUp(const HttpRequest &request) const
{
    const QJsonObject body = credentials::requestObject(request.body);
    const QString email = credentials::normalisedEmail(body.value(QStringLiteral("email")).toString());
    const QString password = body.value(QStringLiteral("password")).toString();
    credentials::checkPasswordStrength(password);
    const QJsonObject metadata = body.value(QStringLiteral("data")).toObject();

    Transaction transaction = Transaction::asSystem(m_pool);
    const PgResult created = transaction.exec(
        "insert into auth.users (email, encrypted_password, email_confirmed_at, last_sign_in_at, "
        "raw_app_meta_data, raw_user_meta_data) "
        "values ($1, extensions.crypt($2, extensions.gen_salt('bf')), now(), now(), "
        "'{\"provider\": \"email\", \"providers\": [\"email\"]}'::jsonb, $3::jsonb) "
        "on conflict (email) do nothing returning id::text",
        {email, password, metadata});
    if (created.rowCount() == 0)
        throw AuthRefusal(422, QStringLiteral("user_already_exists"),
                          QStringLiteral("User already registered"));
    const QJsonObject session =
        m_issuer.startSession(transaction, created.text(0, 0), QStringLiteral("password"));
    transaction.commit();
    return authJson(200, session);
}

HttpResponse AccountRoutes::currentUser(const HttpRequest &request) const
{
    Transaction transaction = Transaction::asSystem(m_pool, Transaction::Access::ReadOnly);
    const SignedInCaller caller = SignedInCaller::authenticate(request, m_codec, transaction);
    return authJson(200, userJson(transaction, caller.userId));
}

HttpResponse AccountRoutes::updateUser(const HttpRequest &request) const
{
    const QJsonObject body = credentials::requestObject(request.body);
    Transaction transaction = Transaction::asSystem(m_pool);
    const SignedInCaller caller = SignedInCaller::authenticate(request, m_codec, transaction);

    if (body.contains(QStringLiteral("password")))
        changePassword(transaction, caller.userId, body.value(QStringLiteral("password")).toString());
    if (body.value(QStringLiteral("email")).isString())
        changeEmail(transaction, caller.userId, body.value(QStringLiteral("email")).toString());
    if (body.value(QStringLiteral("data")).isObject())
        transaction.exec("update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, "
                         "updated_at = now() where id = $1::uuid",
                         {caller.userId, body.value(QStringLiteral("data")).toObject()});

    const QJsonObject user = userJson(transaction, caller.userId);
    transaction.commit();
    return authJson(200, user);
}

HttpResponse AccountRoutes::logout(const HttpRequest &request) const
{
    const QString scope = request.hasQueryItem(QStringLiteral("scope"))
                              ? request.queryValue(QStringLiteral("scope"))
                              : QStringLiteral("global");
    if (scope != QLatin1String("local") && scope != QLatin1String("global") &&
        scope != QLatin1String("others"))
        throw AuthRefusal::validationFailed(QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));

    Transaction transaction = Transaction::asSystem(m_pool);
    const SignedInCaller caller = SignedInCaller::authenticate(request, m_codec, transaction);
    // A session's refresh tokens go with it, so none of them can be used again.
    if (scope == QLatin1String("local"))
        transaction.exec("delete from auth.sessions where id = nullif($1, '')::uuid", {caller.sessionId});
    else if (scope == QLatin1String("global"))
        transaction.exec("delete from auth.sessions where user_id = $1::uuid", {caller.userId});
    else
        transaction.exec(
            "delete from auth.sessions where user_id = $1::uuid and id is distinct from nullif($2, '')::uuid",
            {caller.userId, caller.sessionId});
    transaction.commit();
    return HttpResponse::empty(204).withHeader("X-Supabase-Api-Version", "2024-01-01");
}

} // namespace hl::localbackend
