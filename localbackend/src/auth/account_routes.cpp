/*
 * Handles sign-up, reading and changing the current user, and logout, each in one database
 * transaction. The handlers that act for a signed-in user authenticate the caller inside that same
 * transaction before running their own statements. The ones that write commit only after the last
 * step that can refuse, so an AuthRefusal thrown at any depth leaves before the commit and no
 * half-done change is kept. The helpers at the top take the open transaction and never commit it
 * themselves.
 */
#include "auth/account_routes.h"

#include "auth/auth_refusal.h"
#include "auth/auth_reply.h"
#include "auth/credentials.h"
#include "auth/email_links.h"
#include "auth/pkce_challenge.h"
#include "auth/redirect_target.h"
#include "auth/session_issuer.h"
#include "auth/signed_in_caller.h"
#include "db/database_error.h"
#include "db/transaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace hl::localbackend {

namespace {

QJsonObject userJson(Transaction &transaction, const QString &userId)
{
    // The database function builds the JSON, which travels as text and is parsed here. It runs in
    // the caller's transaction, so it shows changes not yet committed. No row and a null result
    // are both answered with 404, as when a token outlives its account.
    const PgResult row = transaction.exec("select auth.user_json($1::uuid)::text", {userId});
    if (row.rowCount() == 0 || row.isNull(0, 0))
        throw AuthRefusal(404, QStringLiteral("user_not_found"),
                          QStringLiteral("User from sub claim in JWT does not exist"));
    return QJsonDocument::fromJson(row.bytes(0, 0)).object();
}

// What a sign-up of an address that already has a confirmed account gets when addresses are
// confirmed by mail: a user like a new one's but made up, so the answer does not tell whether the
// address is registered (it lists no identities, as the hosted service's does).
QJsonObject madeUpUser(const QString &email, const QJsonObject &metadata)
{
    // One reading of the clock fills all three times, so they agree with each other.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    return {{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {QStringLiteral("aud"), QStringLiteral("authenticated")},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("email"), email},
            {QStringLiteral("phone"), QString()},
            {QStringLiteral("confirmation_sent_at"), now},
            {QStringLiteral("app_metadata"),
             QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                         {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
            {QStringLiteral("user_metadata"), metadata},
            {QStringLiteral("identities"), QJsonArray()},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("updated_at"), now},
            {QStringLiteral("is_anonymous"), false}};
}

// A new account, or no row when the address has one. A failure of what the database adds to a new
// account (its profile) fails the sign-up.
PgResult insertAccount(Transaction &transaction, const QString &email, const QString &password,
                       const QJsonObject &metadata, bool unconfirmed)
{
    try {
        // An address already in use is not an error here: "on conflict do nothing" returns zero
        // rows, and the caller tells the cases apart by rowCount(). When $4 is true, both the
        // confirmation and the last sign-in time stay null; otherwise both are set to now().
        // gen_salt makes a new salt for each account, so equal passwords get different hashes.
        return transaction.exec(
            "insert into auth.users (email, encrypted_password, email_confirmed_at, last_sign_in_at, "
            "raw_app_meta_data, raw_user_meta_data) "
            "values ($1, extensions.crypt($2, extensions.gen_salt('bf')), "
            "case when $4 then null else now() end, case when $4 then null else now() end, "
            "'{\"provider\": \"email\", \"providers\": [\"email\"]}'::jsonb, $3::jsonb) "
            "on conflict (email) do nothing returning id::text",
            {email, password, metadata, unconfirmed});
    } catch (const DatabaseError &) {
        // The database's own words are replaced by a general message, so the caller does not see
        // which constraint or trigger failed.
        throw AuthRefusal(500, QStringLiteral("unexpected_failure"),
                          QStringLiteral("Database error saving new user"));
    }
}

void changePassword(Transaction &transaction, const QString &userId, const QString &password)
{
    credentials::checkPasswordStrength(password);
    // The stored hash contains its salt, so hashing the new password with it gives the stored
    // value again exactly when the password is unchanged. For an account without a password, "is
    // not null" makes the whole expression false rather than null, and a first password can be
    // set.
    const PgResult same = transaction.exec("select encrypted_password is not null and encrypted_password = "
                                           "extensions.crypt($2, encrypted_password) "
                                           "from auth.users where id = $1::uuid",
                                           {userId, password});
    if (same.rowCount() > 0 && same.text(0, 0) == QLatin1String("t"))
        throw AuthRefusal(422, QStringLiteral("same_password"),
                          QStringLiteral("New password should be different from the old password."));
    // The hash gets a fresh salt, not the one used for the comparison above.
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

// The pool, codec, issuer and links are held by reference and must outlive this object. siteUrl is
// stored as a function and called only when a sign-up needs the address, not here.
AccountRoutes::AccountRoutes(ConnectionPool &pool, const JwtCodec &codec, const SessionIssuer &issuer,
                             const EmailLinks &links, std::function<QUrl()> siteUrl, bool confirmEmail)
    : m_pool(pool)
    , m_codec(codec)
    , m_issuer(issuer)
    , m_links(links)
    , m_siteUrl(std::move(siteUrl))
    , m_confirmEmail(confirmEmail)
{
}

HttpResponse AccountRoutes::signUp(const HttpRequest &request) const
{
    const QJsonObject body = credentials::requestObject(request.body);
    // A missing or non-string field reads as an empty string, which normalisedEmail() and
    // checkPasswordStrength() both refuse. A "data" member that is not an object simply becomes
    // empty metadata.
    const QString email = credentials::normalisedEmail(body.value(QStringLiteral("email")).toString());
    const QString password = body.value(QStringLiteral("password")).toString();
    credentials::checkPasswordStrength(password);
    const QJsonObject metadata = body.value(QStringLiteral("data")).toObject();
    // Read before the transaction opens, even when sign-ups are confirmed at once; only the mailed
    // link makes use of it.
    const PkceChallenge pkce =
        PkceChallenge::fromRequest(body.value(QStringLiteral("code_challenge")).toString(),
                                   body.value(QStringLiteral("code_challenge_method")).toString());

    Transaction transaction = Transaction::asSystem(m_pool);
    const PgResult created = insertAccount(transaction, email, password, metadata, m_confirmEmail);
    if (!m_confirmEmail) {
        if (created.rowCount() == 0)
            throw AuthRefusal(422, QStringLiteral("user_already_exists"),
                              QStringLiteral("User already registered"));
        // The session is started in the transaction that inserted the account, so the commit below
        // covers both.
        const QJsonObject session =
            m_issuer.startSession(transaction, created.text(0, 0), QStringLiteral("password"));
        transaction.commit();
        return authJson(200, session);
    }

    // With confirmation by mail nobody learns from the answer whether the address had an account:
    // an unconfirmed one gets a new link (and keeps its password), a confirmed one nothing.
    QString userId;
    if (created.rowCount() == 1) {
        userId = created.text(0, 0);
    } else {
        // The insert met an existing row, so look it up. It can still be missing if another
        // transaction deleted it between the two statements.
        const PgResult existing = transaction.exec(
            "select id::text, email_confirmed_at is not null from auth.users where email = $1", {email});
        if (existing.rowCount() == 0)
            throw AuthRefusal(500, QStringLiteral("unexpected_failure"),
                              QStringLiteral("Database error saving new user"));
        // The insert added no row, so this path returns without a commit.
        if (existing.text(0, 1) == QLatin1String("t"))
            return authJson(200, madeUpUser(email, metadata));
        userId = existing.text(0, 0);
    }
    const RedirectTarget redirect =
        RedirectTarget::choose(request.queryValue(QStringLiteral("redirect_to")), m_siteUrl());
    const QUrl link = m_links.issue(transaction, EmailLinks::Kind::Signup, userId, pkce, redirect);
    // Read the user before mailAndCommit(), which is the last use of the transaction; no separate
    // commit follows on this path.
    const QJsonObject user = userJson(transaction, userId);
    m_links.mailAndCommit(transaction, EmailLinks::Kind::Signup, email, link);
    return authJson(200, user);
}

HttpResponse AccountRoutes::currentUser(const HttpRequest &request) const
{
    // Nothing is changed here, so the transaction is read-only and is never committed.
    Transaction transaction = Transaction::asSystem(m_pool, Transaction::Access::ReadOnly);
    const SignedInCaller caller = SignedInCaller::authenticate(request, m_codec, transaction);
    return authJson(200, userJson(transaction, caller.userId));
}

HttpResponse AccountRoutes::updateUser(const HttpRequest &request) const
{
    const QJsonObject body = credentials::requestObject(request.body);
    Transaction transaction = Transaction::asSystem(m_pool);
    const SignedInCaller caller = SignedInCaller::authenticate(request, m_codec, transaction);

    // The three changes are independent, but share one transaction: a taken e-mail address also
    // drops a password change made just before it. The tests differ on null: {"password": null}
    // counts as present and is refused as an empty password, while {"email": null} is skipped. New
    // metadata is merged by top-level key, so {"a": 1, "b": 2} updated with {"b": 3} becomes {"a":
    // 1, "b": 3}; a nested object is replaced whole.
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
    // Without the parameter, the user is signed out everywhere.
    const QString scope = request.hasQueryItem(QStringLiteral("scope"))
                              ? request.queryValue(QStringLiteral("scope"))
                              : QStringLiteral("global");
    // Checked up front because the last branch below takes whatever is neither "local" nor
    // "global"; an unknown scope would otherwise act as "others".
    if (scope != QLatin1String("local") && scope != QLatin1String("global") &&
        scope != QLatin1String("others"))
        throw AuthRefusal::validationFailed(QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));

    Transaction transaction = Transaction::asSystem(m_pool);
    // Both ids in the deletes come from the authenticated caller, not from the request's
    // parameters. Where nullif yields null, "local" deletes nothing, because "id = null" matches
    // no row, while "others" deletes all the user's sessions, because each id is distinct from
    // null.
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
