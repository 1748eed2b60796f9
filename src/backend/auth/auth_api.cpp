/*
 * Turns each auth operation into one HTTP request and its JSON answer. The public methods only
 * choose verb, path, query, body and token; call() does the rest: it builds the request, sends it
 * and maps failures to AuthException. No session is kept here, so the caller passes the access
 * token each time.
 */
#include "backend/auth/auth_api.h"

#include "backend/auth/auth_exception.h"
#include "backend/client/error_decoder.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

namespace hl::backend {

namespace {

// Takes the body by value and returns the changed copy; the token is an explicit JSON null, not an
// absent key.
QJsonObject withoutCaptcha(QJsonObject body)
{
    body.insert(QLatin1String("gotrue_meta_security"),
                QJsonObject{{QLatin1String("captcha_token"), QJsonValue()}});
    return body;
}

// The value is percent-encoded so that characters such as & or = cannot split the query: "a&b" for
// redirect_to becomes redirect_to=a%26b. The name is used as it is, so it must already be
// URL-safe.
QByteArray queryParameter(const char *name, const QString &value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

AuthApi::AuthApi(QNetworkAccessManager *network, QUrl baseUrl, QString anonKey)
    : m_connection(network, std::move(baseUrl), std::move(anonKey))
{
}

void AuthApi::setTimeout(std::chrono::milliseconds timeout)
{
    m_connection.setTimeout(timeout);
}

QCoro::Task<QJsonObject> AuthApi::signUp(QString email, QString password, QJsonObject data)
{
    // Bodies are built before the co_await: g++ 12 cannot keep an initializer list across one.
    const QJsonObject body = withoutCaptcha({{QLatin1String("email"), email},
                                             {QLatin1String("password"), password},
                                             {QLatin1String("data"), data}});
    co_return co_await call("POST", "signup", QByteArray(), body, QString());
}

QCoro::Task<QJsonObject> AuthApi::token(QString grantType, QJsonObject body)
{
    co_return co_await call("POST", "token", queryParameter("grant_type", grantType), withoutCaptcha(body),
                            QString());
}

QCoro::Task<> AuthApi::recover(QString email, QString codeChallenge, QString redirectTo)
{
    // An empty redirect leaves the parameter out entirely rather than sending it blank.
    const QByteArray query = redirectTo.isEmpty() ? QByteArray() : queryParameter("redirect_to", redirectTo);
    // Only the challenge travels here; the matching verifier stays with the caller, who needs it
    // later for the "pkce" token grant.
    const QJsonObject body =
        withoutCaptcha({{QLatin1String("email"), email},
                        {QLatin1String("code_challenge"), codeChallenge},
                        {QLatin1String("code_challenge_method"), QStringLiteral("s256")}});
    co_await call("POST", "recover", query, body, QString());
}

QCoro::Task<QJsonObject> AuthApi::updateUser(QString accessToken, QJsonObject attributes)
{
    co_return co_await call("PUT", "user", QByteArray(), attributes, accessToken);
}

QCoro::Task<QJsonObject> AuthApi::user(QString accessToken)
{
    co_return co_await call("GET", "user", QByteArray(), QJsonObject(), accessToken);
}

QCoro::Task<> AuthApi::logout(QString accessToken, QString scope)
{
    co_await call("POST", "logout", queryParameter("scope", scope), QJsonObject(), accessToken);
}

QCoro::Task<QJsonObject> AuthApi::call(const char *verb, const char *path, QByteArray query, QJsonObject body,
                                       QString accessToken) const
{
    // The path is appended to the service prefix, so "token" becomes auth/v1/token.
    QNetworkRequest request = m_connection.request(m_connection.url(QByteArray("auth/v1/") + path, query));
    // With this header the service answers errors as {code, message}.
    request.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
    // An empty token means the call is made without a user, and the request keeps the headers the
    // connection gave it.
    if (!accessToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    QByteArray payload;
    // A GET carries neither content type nor payload, so a body passed with it would be dropped.
    // For other verbs an empty object sends no bytes, not "{}"; logout relies on this.
    if (qstrcmp(verb, "GET") != 0) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json;charset=UTF-8"));
        if (!body.isEmpty())
            payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }

    HttpResponse response;
    try {
        response = co_await m_connection.send(QByteArray(verb), request, payload);
    } catch (const BackendException &failure) {
        // Failures to get an answer are rethrown as AuthException, so callers need to catch only
        // one type.
        throw AuthException(failure);
    }
    if (!response.isSuccess())
        throw AuthException(decodeError(response));
    // A successful answer may have no body; it gives an empty object, so this case must come
    // before parsing, which would reject it.
    if (response.body.trimmed().isEmpty())
        co_return QJsonObject();
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    // Malformed JSON yields a null document, so it ends here together with valid JSON of another
    // kind, such as an array.
    if (!document.isObject())
        throw AuthException(response.status, QStringLiteral("unexpected_failure"),
                            QStringLiteral("The auth service sent an answer that is not a JSON object"));
    co_return document.object();
}

} // namespace hl::backend
