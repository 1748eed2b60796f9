/*
 * Links a Google account and reads and writes the events of its primary calendar. signIn makes the
 * browser round trip and trades the code for tokens, while reconnect gets an access token from a
 * refresh token; both fill m_connection, without which the calendar calls throw. Those calls pass
 * through calendarCall to sendAuthorized, which adds the access token and renews it when it has
 * run out. The tokens also go to m_store, so a later run can start from the refresh token.
 */
#include "features/calendar/services/google_calendar_service.h"

#include "backend/auth/pkce.h"
#include "backend/backend_client_provider.h"
#include "backend/functions/functions_client.h"
#include "backend/supabase_client.h"
#include "base/config/configured_text.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/net/form_body.h"
#include "base/net/http_error.h"
#include "base/secrets/secret_store.h"
#include "base/secrets/system_secret_store.h"
#include "features/calendar/services/oauth_redirect_listener.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace hl {

namespace {

// Used when no port is configured or the configured text is not a valid port.
constexpr quint16 registeredRedirectPort = 8080;
// The events listed: from 60 days ago to 180 days ahead.
constexpr qint64 listedPastSeconds = 5'184'000;
constexpr qint64 listedFutureSeconds = 15'552'000;
// An access token is renewed this long before Google says it ends, so a call never races its end.
constexpr qint64 expiryMarginSeconds = 60;
const QString calendarScopes = QStringLiteral(
    "https://www.googleapis.com/auth/calendar https://www.googleapis.com/auth/calendar.events");
const QString primaryEvents = QStringLiteral("calendars/primary/events");

// A failure's detail, for the log only: what the user reads is said by the page in its own words.
void warnLine(const QString &line)
{
    qCWarning(logArea()).noquote() << line;
}

// Gives 32 random bytes as 43 characters of URL-safe base64: 44 with padding, less the one
// trailing "=". The same value goes to the listener and into the authorization URL, which ties the
// browser's return to this sign-in.
QString randomState()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Sent in UTC to the whole second, as Qt::ISODate leaves out milliseconds: 14:00 at +02:00 becomes
// "12:00:00Z" on the same day.
QJsonObject eventTime(const QDateTime &time)
{
    return {{QStringLiteral("dateTime"), time.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("timeZone"), QStringLiteral("UTC")}};
}

// All five fields are sent even when blank. An update with an empty location therefore clears the
// one Google holds, where leaving the field out of a PATCH would keep it.
QJsonObject eventBody(const GoogleEventFields &fields)
{
    return {{QStringLiteral("summary"), fields.summary},
            {QStringLiteral("description"), fields.description},
            {QStringLiteral("location"), fields.location},
            {QStringLiteral("start"), eventTime(fields.start)},
            {QStringLiteral("end"), eventTime(fields.end)}};
}

// The id is percent-encoded so that it stays a single path segment: "a/b" becomes "a%2Fb".
QString eventPath(const QString &eventId)
{
    return primaryEvents + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(eventId));
}

// When to renew, not when the token really ends: an "expires_in" of 3600 gives a time 3540 seconds
// from now. Without a numeric "expires_in" the result is an invalid QDateTime, which
// sendAuthorized reads as "end unknown"; it then renews only after a 401.
QDateTime expiryOf(const QJsonObject &tokens)
{
    const QJsonValue seconds = tokens.value(QStringLiteral("expires_in"));
    if (!seconds.isDouble())
        return {};
    return QDateTime::currentDateTimeUtc().addSecs(qint64(seconds.toDouble()) - expiryMarginSeconds);
}

quint16 configuredRedirectPort()
{
    bool ok = false;
    const uint port =
        configuredText(QStringLiteral("HL_GOOGLE_REDIRECT_PORT"), QStringLiteral("google/redirectPort"))
            .toUInt(&ok);
    // Text that is no number, or one above 65535 such as "70000", falls back to the registered
    // port instead of being cut down to 16 bits.
    return ok && port <= 65535 ? quint16(port) : registeredRedirectPort;
}

} // namespace

// The names the tokens are stored under. Renaming one would leave the value saved by an earlier
// run unread, and signOut would no longer remove it.
const QString GoogleCalendarService::accessTokenKey = QStringLiteral("access_token");
const QString GoogleCalendarService::refreshTokenKey = QStringLiteral("refresh_token");
const QString GoogleCalendarService::expiresInKey = QStringLiteral("expires_in");

GoogleCalendarService::GoogleCalendarService(backend::FunctionsClient &functions,
                                             std::shared_ptr<SecretStore> store, GoogleEndpoints endpoints,
                                             QString clientId, Options options)
    : m_functions(functions)
    , m_store(std::move(store))
    , m_endpoints(std::move(endpoints))
    , m_clientId(std::move(clientId))
    , m_options(std::move(options))
{
    // A caller may pass its own way to open the URL; without one the system's default browser is
    // used.
    if (!m_options.openBrowser)
        m_options.openBrowser = [](const QUrl &url) {
            QDesktopServices::openUrl(url);
        };
}

GoogleCalendarService::~GoogleCalendarService()
{
    cancelSignIn();
}

// Turns everything signIn throws into Failed, so a caller has one result to look at. The other
// outcomes pass through unchanged.
QCoro::Task<GoogleSignIn> GoogleCalendarService::signInWithGoogle()
{
    try {
        // Named first: g++ 12 mishandles a co_await inside a braced list.
        const GoogleSignIn::Outcome outcome = co_await signIn();
        co_return GoogleSignIn{outcome};
    } catch (...) {
        // The settings page tells the user in its own words; the detail is for the log only.
        warnLine(QStringLiteral("Error signing in with Google: ") + errorText(std::current_exception()));
    }
    co_return GoogleSignIn{GoogleSignIn::Outcome::Failed};
}

// Does nothing when no listener is set. A waiting signIn is not ended here directly: it returns
// Cancelled itself once its wait reports that.
void GoogleCalendarService::cancelSignIn()
{
    if (m_listener)
        m_listener->cancel();
}

QCoro::Task<GoogleSignIn::Outcome> GoogleCalendarService::signIn()
{
    using Outcome = GoogleSignIn::Outcome;
    if (m_clientId.isEmpty()) {
        warnLine(QStringLiteral("Error signing in with Google: GOOGLE_CLIENT_ID is not set"));
        co_return Outcome::Unavailable;
    }
    // One sign-in at a time: a new one ends the one still waiting for its browser.
    cancelSignIn();
    // The verifier stays in this coroutine until the token exchange. Only the challenge made from
    // it passes through the browser, so a code caught on the way cannot be redeemed without the
    // verifier.
    const QString verifier = backend::pkce::generateVerifier(96);
    const QString state = randomState();
    auto listener = std::make_unique<OAuthRedirectListener>(state);
    // Must come before the browser is opened and before the redirect address is built, because
    // both depend on the port being bound.
    listener->listen(m_options.redirectPort);
    // The coroutine owns the listener; the member only lets cancelSignIn reach it during the wait.
    m_listener = listener.get();
    printLine(QStringLiteral("Listening on 127.0.0.1:") + QString::number(listener->port()));
    // The address the listener is bound to, not "localhost": a browser that resolves that name to the
    // IPv6 loopback first would knock on a port nobody listens on.
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(listener->port());

    QUrl authorization = m_endpoints.authorizationUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), m_clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("scope"), calendarScopes);
    // Offline access asks Google for a refresh token, and the forced consent below makes it send
    // one again for an account that agreed before. Without it the link would last only as long as
    // the first access token.
    query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    query.addQueryItem(QStringLiteral("code_challenge"), backend::pkce::challengeFor(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    authorization.setQuery(query);
    m_options.openBrowser(authorization);

    const OAuthRedirectListener::Outcome outcome = co_await listener->outcome(m_options.signInLimit);
    // Only Code goes on to the exchange. The other kinds return their own outcome, except NoCode,
    // which throws and so reaches the caller as Failed.
    switch (outcome.kind) {
    case OAuthRedirectListener::Outcome::Kind::Code:
        break;
    case OAuthRedirectListener::Outcome::Kind::Denied:
        warnLine(QStringLiteral("Error during authentication: ") + outcome.value);
        co_return Outcome::Denied;
    case OAuthRedirectListener::Outcome::Kind::NoCode:
        throw AppException(QStringLiteral("The browser came back without an authorization code"));
    case OAuthRedirectListener::Outcome::Kind::TimedOut:
        warnLine(QStringLiteral("Error signing in with Google: The browser did not come back in time"));
        co_return Outcome::TimedOut;
    case OAuthRedirectListener::Outcome::Kind::Cancelled:
        warnLine(QStringLiteral("Error signing in with Google: The sign-in was cancelled"));
        co_return Outcome::Cancelled;
    }

    // Fetched only after the browser came back with a code, so a denied or abandoned sign-in never
    // asks the backend for it.
    const std::optional<QString> secret = co_await clientSecret();
    if (!secret) {
        warnLine(QStringLiteral("Error signing in with Google: Google Client Secret not available"));
        co_return Outcome::Unavailable;
    }
    // Built before the co_await: GCC 12 mishandles a braced list of literals inside one.
    const QList<std::pair<QString, QString>> form = {
        {QStringLiteral("code"), outcome.value},
        {QStringLiteral("client_id"), m_clientId},
        {QStringLiteral("client_secret"), *secret},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), verifier}};
    // The form repeats the redirect address of the authorization request, as OAuth requires the
    // two to match. An empty result means the token endpoint answered with an error status,
    // already logged.
    const std::optional<QJsonObject> tokens =
        co_await requestTokens(form, QStringLiteral("Failed to obtain tokens: "));
    if (!tokens)
        co_return Outcome::Failed;
    const QString accessToken = tokens->value(QStringLiteral("access_token")).toString();
    if (accessToken.isEmpty())
        throw AppException(QStringLiteral("The token answer holds no access token"));
    const QString refreshToken = tokens->value(QStringLiteral("refresh_token")).toString();
    co_await m_store->write(accessTokenKey, accessToken);
    // A refresh token left from an earlier sign-in is removed when this one brought none. It may
    // belong to another account, and getRefreshToken would hand it out as current.
    if (refreshToken.isEmpty())
        co_await m_store->remove(refreshTokenKey);
    else
        co_await m_store->write(refreshTokenKey, refreshToken);
    // Stored as decimal text of the lifetime Google gave, without the margin; a missing value is
    // stored as "0".
    co_await m_store->write(expiresInKey,
                            QString::number(qint64(tokens->value(QStringLiteral("expires_in")).toDouble())));
    // Set last: if a write to the store throws, the sign-in ends as Failed and the connection
    // stays what it was before.
    m_connection = Connection{accessToken, refreshToken, expiryOf(*tokens)};
    co_return Outcome::Linked;
}

// The form for both reconnect and renewAccessToken. It carries no redirect address or verifier, as
// those belong to the exchange of a code.
QList<std::pair<QString, QString>> GoogleCalendarService::refreshForm(const QString &secret,
                                                                      const QString &refreshToken) const
{
    return {{QStringLiteral("client_id"), m_clientId},
            {QStringLiteral("client_secret"), secret},
            {QStringLiteral("refresh_token"), refreshToken},
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
}

// Reads the store, not m_connection, so it also answers before this run is connected. The value is
// what initializeFromStoredCredentials takes.
QCoro::Task<std::optional<QString>> GoogleCalendarService::getRefreshToken()
{
    co_return co_await m_store->read(refreshTokenKey);
}

QCoro::Task<> GoogleCalendarService::signOut()
{
    // Dropped before the first wait, so calls started while the store is being cleared already
    // fail as not connected, and a renewal under way finds no connection to write its token into.
    m_connection.reset();
    co_await m_store->remove(accessTokenKey);
    co_await m_store->remove(refreshTokenKey);
    co_await m_store->remove(expiresInKey);
}

QCoro::Task<std::optional<QString>> GoogleCalendarService::tokenFile()
{
    co_return co_await m_store->plainFile();
}

QCoro::Task<bool> GoogleCalendarService::initializeFromStoredCredentials(QString refreshToken)
{
    try {
        co_return co_await reconnect(std::move(refreshToken));
    } catch (...) {
        // A background mirror pass: false skips it, and the next pass tries again.
        warnLine(QStringLiteral("Error initializing from stored credentials: ") +
                 errorText(std::current_exception()));
    }
    co_return false;
}

// Gives false only when the token endpoint refuses with an error status, for instance for a
// revoked refresh token. Missing configuration, network trouble and unusable answers throw;
// initializeFromStoredCredentials turns those into false too.
QCoro::Task<bool> GoogleCalendarService::reconnect(QString refreshToken)
{
    if (m_clientId.isEmpty())
        throw AppException(QStringLiteral("GOOGLE_CLIENT_ID is not set"));
    const std::optional<QString> secret = co_await clientSecret();
    if (!secret)
        throw AppException(QStringLiteral("Google Client Secret not available"));
    const std::optional<QJsonObject> tokens = co_await requestTokens(
        refreshForm(*secret, refreshToken), QStringLiteral("Failed to refresh token: "));
    if (!tokens)
        co_return false;
    const QString accessToken = tokens->value(QStringLiteral("access_token")).toString();
    if (accessToken.isEmpty())
        throw AppException(QStringLiteral("The token answer holds no access token"));
    // The refresh token passed in is carried over, since the answer to a refresh usually holds
    // only a new access token.
    m_connection = Connection{accessToken, refreshToken, expiryOf(*tokens)};
    co_await m_store->write(accessTokenKey, accessToken);
    co_return true;
}

// A failed call and an answer without a text "clientSecret" both give nullopt, but only the failed
// call is logged here.
QCoro::Task<std::optional<QString>> GoogleCalendarService::clientSecret()
{
    try {
        const QJsonValue answer = co_await m_functions.invoke(QStringLiteral("get-google-client-secret"));
        const QJsonValue secret = answer.toObject().value(QStringLiteral("clientSecret"));
        if (secret.isString())
            co_return secret.toString();
    } catch (...) {
        // Callers throw "Google Client Secret not available", which reaches the user.
        warnLine(QStringLiteral("Failed to get Google Client Secret: ") +
                 errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Posts a form to the token endpoint and tells two kinds of failure apart. An error status is
// logged after `failurePrefix` and gives nullopt; anything else, such as a lost connection or an
// answer that is not JSON, throws.
QCoro::Task<std::optional<QJsonObject>>
GoogleCalendarService::requestTokens(QList<std::pair<QString, QString>> form, QString failurePrefix)
{
    HttpRequest request;
    request.method = "POST";
    request.url = m_endpoints.tokenUrl();
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = formBody(form);
    // The form carries the client secret together with a code or refresh token, so it is not sent
    // on to wherever a redirect points.
    request.followRedirects = false;
    std::optional<HttpResponse> response;
    try {
        response = co_await m_http.send(request);
    } catch (const HttpError &error) {
        if (error.kind() != HttpError::Kind::Status)
            throw;
        warnLine(failurePrefix + error.bodyText());
        co_return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(response->body);
    // Malformed JSON gives a null document, so this one check covers both broken text and valid
    // JSON of another shape, such as an array.
    if (!document.isObject())
        throw AppException(QStringLiteral("The token answer is not a JSON object"));
    co_return document.object();
}

// Replaces the access token of the present connection or throws; it never returns with the old
// token still in place. sendAuthorized relies on this when it repeats a request straight after.
QCoro::Task<> GoogleCalendarService::renewAccessToken()
{
    // A copy, because a sign-out or a new sign-in can replace the connection during the waits
    // below. It is compared again before the new token is stored, so a token of the former account
    // never lands in the new connection.
    const QString refreshToken = connected().refreshToken;
    if (refreshToken.isEmpty())
        throw AppException(
            QStringLiteral("The Google access has ended and no refresh token is kept; sign in again"));
    const std::optional<QString> secret = co_await clientSecret();
    if (!secret)
        throw AppException(QStringLiteral("Google Client Secret not available"));
    const std::optional<QJsonObject> tokens = co_await requestTokens(
        refreshForm(*secret, refreshToken), QStringLiteral("Failed to refresh token: "));
    // A refusal and an answer without a token are treated alike: both leave the text empty and
    // throw below.
    const QString accessToken = tokens ? tokens->value(QStringLiteral("access_token")).toString() : QString();
    if (accessToken.isEmpty())
        throw AppException(QStringLiteral("The Google access could not be renewed"));
    // A sign-out while the renewal ran wins.
    if (!m_connection || m_connection->refreshToken != refreshToken)
        throw AppException(QStringLiteral("Not connected to Google Calendar"));
    // Only the token and its end change; the refresh token stays for the next renewal.
    m_connection->accessToken = accessToken;
    m_connection->expiresAt = expiryOf(*tokens);
    try {
        co_await m_store->write(accessTokenKey, accessToken);
    } catch (...) {
        // The token in memory serves this run; the next run renews it again.
        warnLine(QStringLiteral("The renewed Google access token could not be stored: ") +
                 errorText(std::current_exception()));
    }
}

// The reference points into m_connection, which signOut clears, so callers copy the field they
// need and do not keep the reference across a co_await.
const GoogleCalendarService::Connection &GoogleCalendarService::connected() const
{
    if (!m_connection)
        throw AppException(QStringLiteral("Not connected to Google Calendar"));
    return *m_connection;
}

// Sends one request with the access token, renewing it beforehand when its time is up and once
// more if Google still answers 401. A second 401 goes to the caller, so a token Google keeps
// refusing causes no endless loop.
QCoro::Task<HttpResponse> GoogleCalendarService::sendAuthorized(QByteArray method, QUrl url, QByteArray body)
{
    // Built anew for each attempt, so the repeat after a renewal carries the new token and not the
    // refused one.
    const auto request = [&] {
        HttpRequest request;
        request.method = method;
        request.url = url;
        request.headers = {{"Authorization", "Bearer " + connected().accessToken.toUtf8()}};
        if (!body.isEmpty())
            request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        request.body = body;
        request.followRedirects = false;
        return request;
    };
    const QDateTime expiresAt = connected().expiresAt;
    // An invalid time means Google gave no lifetime; the token is then used until a 401 shows that
    // it has ended.
    if (expiresAt.isValid() && QDateTime::currentDateTimeUtc() >= expiresAt)
        co_await renewAccessToken();
    try {
        co_return co_await m_http.send(request());
    } catch (const HttpError &error) {
        // Only a 401 leaves the handler without being rethrown. The renewal stands after the
        // handler because C++ allows no co_await inside one.
        if (error.kind() != HttpError::Kind::Status || error.status() != 401)
            throw;
    }
    // Refused with 401: the token was revoked or ended early. Renewed once, then sent again.
    co_await renewAccessToken();
    co_return co_await m_http.send(request());
}

QCoro::Task<QJsonObject> GoogleCalendarService::calendarCall(QByteArray method, QUrl url, QJsonObject body)
{
    QByteArray json;
    // An empty object means no body at all, so GET and DELETE go out without a JSON content type.
    if (!body.isEmpty())
        json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await sendAuthorized(std::move(method), std::move(url), std::move(json));
    // An empty answer, as Google gives to a DELETE, becomes an empty object and not an error.
    // Callers that need a field must check for it, as insertEvent does with the id.
    co_return QJsonDocument::fromJson(response.body).object();
}

QCoro::Task<QList<QJsonObject>> GoogleCalendarService::listEvents()
{
    // Read once, so both ends of the window are measured from the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    co_return co_await listEventsBetween(now.addSecs(-listedPastSeconds), now.addSecs(listedFutureSeconds));
}

// Collects the pages one by one and gives the events only when all have arrived: a failure on a
// later page throws away the earlier ones. A caller therefore never takes half a list for the
// whole and concludes that the rest was deleted.
QCoro::Task<QList<QJsonObject>> GoogleCalendarService::listEventsBetween(QDateTime from, QDateTime to)
{
    // Checked before the try, so a missing link throws without an "Error listing events" line in
    // the log. The other calendar calls do the same.
    connected();
    try {
        const QString timeMin = from.toUTC().toString(Qt::ISODate);
        const QString timeMax = to.toUTC().toString(Qt::ISODate);
        QList<QJsonObject> events;
        QString pageToken;
        do {
            QUrl url = m_endpoints.calendarUrl(primaryEvents);
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("maxResults"), QStringLiteral("1000"));
            query.addQueryItem(QStringLiteral("orderBy"), QStringLiteral("startTime"));
            // Repeating events come as their single occurrences. Google accepts ordering by start
            // time only with this set.
            query.addQueryItem(QStringLiteral("singleEvents"), QStringLiteral("true"));
            query.addQueryItem(QStringLiteral("timeMax"), timeMax);
            query.addQueryItem(QStringLiteral("timeMin"), timeMin);
            // The first request has no token; later ones repeat the same filters with the token of
            // the page before. At 1000 events a page, 2300 events need at least three requests.
            if (!pageToken.isEmpty())
                query.addQueryItem(QStringLiteral("pageToken"), pageToken);
            url.setQuery(query);
            const QJsonObject page = co_await calendarCall("GET", url);
            for (const QJsonValue &item : page.value(QStringLiteral("items")).toArray())
                events.append(item.toObject());
            // Missing on the last page, which gives an empty text and ends the loop.
            pageToken = page.value(QStringLiteral("nextPageToken")).toString();
        } while (!pageToken.isEmpty());
        printLine(QStringLiteral("Total events fetched: ") + QString::number(events.size()));
        co_return events;
    } catch (...) {
        warnLine(QStringLiteral("Error listing events: ") + errorText(std::current_exception()));
        throw;
    }
}

// Creates the event and gives its id, which AppointmentEditor stores in the row to find the event
// again. It does not look for an existing event, so calling it twice makes two.
QCoro::Task<QString> GoogleCalendarService::insertEvent(GoogleEventFields fields)
{
    connected();
    try {
        const QJsonObject created =
            co_await calendarCall("POST", m_endpoints.calendarUrl(primaryEvents), eventBody(fields));
        const QString id = created.value(QStringLiteral("id")).toString();
        // Without an id the event could be neither updated nor deleted later, so this counts as a
        // failure even though the request went through.
        if (id.isEmpty())
            throw AppException(QStringLiteral("Failed to create event: No event ID returned"));
        co_return id;
    } catch (...) {
        warnLine(QStringLiteral("Error creating event: ") + errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<> GoogleCalendarService::updateEvent(QString eventId, GoogleEventFields fields)
{
    connected();
    try {
        // PATCH: the event's other properties (attendees, reminders, colour) stay as they are.
        co_await calendarCall("PATCH", m_endpoints.calendarUrl(eventPath(eventId)), eventBody(fields));
    } catch (...) {
        warnLine(QStringLiteral("Error updating event: ") + errorText(std::current_exception()));
        // Rethrown unchanged after logging, so the caller can still tell the kinds of error apart
        // and leave the row marked for the next pass.
        throw;
    }
}

QCoro::Task<> GoogleCalendarService::deleteEvent(QString eventId)
{
    connected();
    try {
        co_await calendarCall("DELETE", m_endpoints.calendarUrl(eventPath(eventId)));
    } catch (...) {
        warnLine(QStringLiteral("Error deleting event: ") + errorText(std::current_exception()));
        // The HttpError keeps its status on the way out: AppointmentEditor::remove passes it to
        // googleEventGone and takes a 404 or 410 as already deleted.
        throw;
    }
}

// The service starts without a connection, even when tokens are stored: signInWithGoogle or
// initializeFromStoredCredentials has to succeed before events can be read or written.
const Provider<std::shared_ptr<GoogleCalendarService>> googleCalendarServiceProvider{[](Ref &ref) {
    backend::SupabaseClient *client = ref.watch(backendClientProvider);
    return std::make_shared<GoogleCalendarService>(
        client->functions(), std::shared_ptr<SecretStore>(createSystemSecretStore()),
        GoogleEndpoints::configured(),
        configuredText(QStringLiteral("GOOGLE_CLIENT_ID"), QStringLiteral("google/clientId")),
        GoogleCalendarService::Options{.redirectPort = configuredRedirectPort()});
}};

} // namespace hl
