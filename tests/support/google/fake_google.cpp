/*
 * Plays Google's OAuth token endpoint and primary calendar from one local HTTP server, with the
 * state held in memory. A sign-in runs in order: consent() records a code with its challenge and
 * redirect address, the client trades that code at /token, and issueTokens() puts the new access
 * token in the set that handleEvents() checks. Events added by a test and events posted by a
 * client share one list and one id counter. Answers put on hold wait as pairs of socket and body
 * until the matching release call.
 */
#include "support/google/fake_google.h"

#include "backend/auth/pkce.h"
#include "features/calendar/services/google_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace hl::test {

namespace {

const QString eventsPath = QStringLiteral("/calendar/v3/calendars/primary/events");

void respondJson(QTcpSocket *socket, int status, const QJsonObject &body)
{
    FakeHttpServer::respond(socket, status, "application/json",
                            QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void respondError(QTcpSocket *socket, int status, const QString &message)
{
    respondJson(socket, status, {{QStringLiteral("error"), message}});
}

QDateTime startOf(const QJsonObject &event)
{
    return QDateTime::fromString(
        event.value(QStringLiteral("start")).toObject().value(QStringLiteral("dateTime")).toString(),
        Qt::ISODate);
}

QDateTime endOf(const QJsonObject &event)
{
    return QDateTime::fromString(
        event.value(QStringLiteral("end")).toObject().value(QStringLiteral("dateTime")).toString(),
        Qt::ISODate);
}

// Converts to UTC first, so the text ends in Z and agrees with the timeZone field: 10:00 at +02:00
// is stored as 08:00:00Z.
QJsonObject timeOf(const QDateTime &time)
{
    return {{QStringLiteral("dateTime"), time.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("timeZone"), QStringLiteral("UTC")}};
}

} // namespace

FakeGoogle::FakeGoogle(QString clientId, QString clientSecret)
    : m_clientId(std::move(clientId))
    , m_clientSecret(std::move(clientSecret))
    , m_server(std::make_unique<FakeHttpServer>(
          [this](const RecordedRequest &request, QTcpSocket *socket) { handle(request, socket); }))
{
}

FakeGoogle::~FakeGoogle() = default;

GoogleEndpoints FakeGoogle::endpoints() const
{
    return {.accounts = m_server->url(), .tokens = m_server->url(), .api = m_server->url()};
}

QUrl FakeGoogle::consent(const QUrl &authorizationUrl)
{
    const QUrlQuery asked(authorizationUrl);
    const QString code = QStringLiteral("4/code-%1").arg(m_codes.size() + 1);
    const QString redirect = asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    m_codes.insert(code, {asked.queryItemValue(QStringLiteral("code_challenge")), redirect});
    QUrl back(redirect);
    QUrlQuery answer;
    // addQueryItem() takes text that is already percent-encoded, so the code and state are encoded
    // first: 4/code-1 goes out as 4%2Fcode-1, and a & or % inside the state cannot break the query
    // apart.
    answer.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    answer.addQueryItem(QStringLiteral("state"),
                        QString::fromLatin1(QUrl::toPercentEncoding(
                            asked.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded))));
    back.setQuery(answer);
    return back;
}

int FakeGoogle::tokenRequests(const QString &grantType) const
{
    const QList<RecordedRequest> requests = m_server->requests();
    // Counts from the server's record of requests without looking at the answers, so refused
    // exchanges count too.
    return int(std::count_if(requests.cbegin(), requests.cend(), [&](const RecordedRequest &request) {
        return request.path == u"/token" &&
               QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(QStringLiteral("grant_type")) ==
                   grantType;
    }));
}

QString FakeGoogle::addEvent(const QString &summary, const QDateTime &start, const QDateTime &end)
{
    // The counter moves on with each event added here or posted by a client, so a deleted event's
    // id is not given out again.
    const QString id = QStringLiteral("ev%1").arg(m_nextId++);
    m_events.append({{QStringLiteral("id"), id},
                     {QStringLiteral("summary"), summary},
                     {QStringLiteral("start"), timeOf(start)},
                     {QStringLiteral("end"), timeOf(end)}});
    return id;
}

void FakeGoogle::setEventProperty(const QString &id, const QString &key, const QJsonValue &value)
{
    for (QJsonObject &event : m_events) {
        if (event.value(QStringLiteral("id")).toString() == id)
            event.insert(key, value);
    }
}

QJsonObject FakeGoogle::event(const QString &id) const
{
    for (const QJsonObject &event : m_events) {
        if (event.value(QStringLiteral("id")).toString() == id)
            return event;
    }
    return {};
}

void FakeGoogle::releaseInserts()
{
    // The hold ends before the answers go out, so later inserts are answered directly. A socket
    // deleted meanwhile reads as null and is skipped, though its event stays stored.
    m_holdInserts = false;
    for (const auto &[socket, event] : std::exchange(m_heldInserts, {})) {
        if (socket)
            respondJson(socket, 200, event);
    }
}

void FakeGoogle::releaseListings()
{
    // The pages go out as they were built when asked for, without events added or changed since.
    m_holdListings = false;
    for (const auto &[socket, page] : std::exchange(m_heldListings, {})) {
        if (socket)
            respondJson(socket, 200, page);
    }
}

void FakeGoogle::handle(const RecordedRequest &request, QTcpSocket *socket)
{
    if (request.path == u"/token" && request.method == "POST")
        handleToken(request, socket);
    else if (request.path.startsWith(eventsPath))
        handleEvents(request, socket);
    else
        respondError(socket, 404, QStringLiteral("not found"));
}

QJsonObject FakeGoogle::issueTokens(bool withRefreshToken)
{
    // Numbered by a counter rather than by the set's size, because expireAccessTokens() empties
    // the set and a reused name would make an expired token valid again.
    const QString access = QStringLiteral("access-%1").arg(++m_accessTokensIssued);
    m_validAccessTokens.insert(access);
    // The lifetime is just announced: no clock is checked here, and a token works until
    // expireAccessTokens().
    QJsonObject tokens{{QStringLiteral("access_token"), access}, {QStringLiteral("expires_in"), 3599}};
    if (withRefreshToken && !m_omitRefreshTokens) {
        const QString refresh = QStringLiteral("refresh-%1").arg(m_refreshTokens.size() + 1);
        m_refreshTokens.insert(refresh);
        tokens.insert(QStringLiteral("refresh_token"), refresh);
    }
    return tokens;
}

void FakeGoogle::handleToken(const RecordedRequest &request, QTcpSocket *socket)
{
    const QUrlQuery form(QString::fromUtf8(request.body));
    const auto field = [&](const char *name) {
        return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    // The client is checked before the grant, so a wrong secret answers invalid_client and leaves
    // the code unspent.
    if (request.header("Content-Type") != "application/x-www-form-urlencoded" ||
        field("client_id") != m_clientId || field("client_secret") != m_clientSecret) {
        respondError(socket, 401, QStringLiteral("invalid_client"));
        return;
    }
    if (field("grant_type") == u"authorization_code") {
        const auto issued = m_codes.constFind(field("code"));
        // The code must be known and come with the redirect address seen at consent, and the
        // verifier must hash to the stored challenge. A failed try leaves the code in place; a
        // successful one spends it.
        if (issued == m_codes.constEnd() || issued->second != field("redirect_uri") ||
            backend::pkce::challengeFor(field("code_verifier")) != issued->first) {
            respondError(socket, 400, QStringLiteral("invalid_grant"));
            return;
        }
        m_codes.remove(field("code"));
        respondJson(socket, 200, issueTokens(true));
    } else if (field("grant_type") == u"refresh_token" && m_refreshTokens.contains(field("refresh_token")) &&
               m_answer != CalendarAnswer::Refuses) {
        // A refresh yields a new access token without a new refresh token; the old one stays
        // usable.
        respondJson(socket, 200, issueTokens(false));
    } else {
        respondError(socket, 400, QStringLiteral("invalid_grant"));
    }
}

void FakeGoogle::handleEvents(const RecordedRequest &request, QTcpSocket *socket)
{
    const QByteArray authorization = request.header("Authorization");
    // mid(7) drops "Bearer ". This check comes before the one for Fails, so an expired token gets
    // 401 even while the service is down.
    if (!authorization.startsWith("Bearer ") ||
        !m_validAccessTokens.contains(QString::fromUtf8(authorization.mid(7))) ||
        m_answer == CalendarAnswer::Refuses) {
        respondError(socket, 401, QStringLiteral("unauthenticated"));
        return;
    }
    if (m_answer == CalendarAnswer::Fails) {
        respondError(socket, 503, QStringLiteral("backendError"));
        return;
    }
    // Skips the slash too: a path ending in /events/ev3 gives ev3, and the bare list path gives an
    // empty id because the start lies past its end.
    const QString id = request.path.mid(eventsPath.size() + 1);
    if (id.isEmpty() && request.method == "GET") {
        const QDateTime from =
            QDateTime::fromString(request.query.queryItemValue(QStringLiteral("timeMin")), Qt::ISODate);
        const QDateTime to =
            QDateTime::fromString(request.query.queryItemValue(QStringLiteral("timeMax")), Qt::ISODate);
        QList<QJsonObject> listed;
        for (const QJsonObject &event : std::as_const(m_events)) {
            // Keeps events that overlap the window, edges excluded: for 10:00 to 12:00, one ending
            // at 10:00 or starting at 12:00 is left out.
            if (endOf(event) > from && startOf(event) < to)
                listed.append(event);
        }
        std::stable_sort(listed.begin(), listed.end(),
                         [](const QJsonObject &a, const QJsonObject &b) { return startOf(a) < startOf(b); });
        // The page token is the offset of the page's first event, and a missing one reads as 0.
        // With 5 events and pages of 2, the tokens handed out are "2", "4", then none, which ends
        // the listing.
        const int offset = request.query.queryItemValue(QStringLiteral("pageToken")).toInt();
        QJsonArray items;
        for (int i = offset; i < std::min<int>(listed.size(), offset + m_pageSize); ++i)
            items.append(listed.at(i));
        QJsonObject page{{QStringLiteral("items"), items}};
        if (offset + m_pageSize < listed.size())
            page.insert(QStringLiteral("nextPageToken"), QString::number(offset + m_pageSize));
        if (m_holdListings)
            m_heldListings.append({socket, page});
        else
            respondJson(socket, 200, page);
        return;
    }
    if (id.isEmpty() && request.method == "POST") {
        QJsonObject event = request.json();
        event.insert(QStringLiteral("id"), QStringLiteral("ev%1").arg(m_nextId++));
        m_events.append(event);
        if (m_holdInserts)
            m_heldInserts.append({socket, event});
        else
            respondJson(socket, 200, event);
        return;
    }
    // Counted before the event is looked up, so a call on an unknown id uses up a planned failure
    // too.
    if (m_failing.value(request.method) > 0) {
        --m_failing[request.method];
        respondError(socket, 503, QStringLiteral("backendError"));
        return;
    }
    const auto found = std::find_if(m_events.begin(), m_events.end(), [&](const QJsonObject &event) {
        return event.value(QStringLiteral("id")).toString() == id;
    });
    if (found == m_events.end()) {
        respondError(socket, 404, QStringLiteral("notFound"));
    } else if (request.method == "PATCH") {
        const QJsonObject changes = request.json();
        // Merges top-level properties alone: a sent start object replaces the stored one whole,
        // and properties left out keep their values.
        for (auto change = changes.begin(); change != changes.end(); ++change)
            found->insert(change.key(), change.value());
        respondJson(socket, 200, *found);
    } else if (request.method == "DELETE") {
        m_events.erase(found);
        FakeHttpServer::respond(socket, 204, "text/plain", QByteArray());
    } else if (request.method == "GET") {
        respondJson(socket, 200, *found);
    } else {
        respondError(socket, 405, QStringLiteral("method"));
    }
}

} // namespace hl::test
