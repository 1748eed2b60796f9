#pragma once

#include "support/llm_fakes/fake_http_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace hl {
struct GoogleEndpoints;
}

namespace hl::test {

// Google's token endpoint and the Calendar API's event list of one primary calendar, on loopback.
// The token endpoint checks the client secret, the code and its PKCE verifier, and hands out access
// tokens a test can end early; the event list pages as Google does (`nextPageToken`).
class FakeGoogle
{
public:
    FakeGoogle(QString clientId, QString clientSecret);
    ~FakeGoogle();

    GoogleEndpoints endpoints() const;
    const FakeHttpServer &server() const { return *m_server; }

    // What a browser does on the consent page when the user agrees: the redirect address it is sent
    // to, with a fresh code tied to the page's PKCE challenge and the page's state.
    QUrl consent(const QUrl &authorizationUrl);

    // Token answers carry no refresh token from now on.
    void omitRefreshTokens() { m_omitRefreshTokens = true; }
    // Every access token handed out so far stops working (the API answers 401).
    void expireAccessTokens() { m_validAccessTokens.clear(); }
    int tokenRequests(const QString &grantType) const;

    // How the Calendar API answers from now on: as Google does, refusing every call as for an access
    // that was revoked (401, and the refresh token no longer renews it), or failing as a service that
    // is down (503).
    enum class CalendarAnswer { Works, Refuses, Fails };
    void setCalendarAnswer(CalendarAnswer answer) { m_answer = answer; }
    // The next `count` calls of that method on one event ("PATCH", "DELETE") fail as a service that
    // is down, leaving the event as it is; the calls after them work again.
    void failNext(const QByteArray &method, int count = 1) { m_failing.insert(method, count); }

    // Event inserts are stored at once but answered only by releaseInserts(), so a test can act
    // between Google storing an event and its creator hearing of it.
    void holdInserts() { m_holdInserts = true; }
    int heldInserts() const { return int(m_heldInserts.size()); }
    void releaseInserts();
    // Listings are read when asked but answered only by releaseListings(), so a test can act while a
    // mirror pass waits for one.
    void holdListings() { m_holdListings = true; }
    void releaseListings();

    // Events listed per page.
    void setPageSize(int size) { m_pageSize = size; }
    // Adds an event; gives its id.
    QString addEvent(const QString &summary, const QDateTime &start, const QDateTime &end);
    // Sets a property of the stored event, as another Google client would.
    void setEventProperty(const QString &id, const QString &key, const QJsonValue &value);
    QList<QJsonObject> events() const { return m_events; }
    // The stored event with that id; empty when there is none.
    QJsonObject event(const QString &id) const;

private:
    void handle(const RecordedRequest &request, QTcpSocket *socket);
    void handleToken(const RecordedRequest &request, QTcpSocket *socket);
    void handleEvents(const RecordedRequest &request, QTcpSocket *socket);
    QJsonObject issueTokens(bool withRefreshToken);

    QString m_clientId;
    QString m_clientSecret;
    std::unique_ptr<FakeHttpServer> m_server;
    // Code -> its PKCE challenge and redirect address.
    QHash<QString, std::pair<QString, QString>> m_codes;
    QSet<QString> m_validAccessTokens;
    QSet<QString> m_refreshTokens;
    int m_accessTokensIssued = 0;
    bool m_omitRefreshTokens = false;
    CalendarAnswer m_answer = CalendarAnswer::Works;
    QHash<QByteArray, int> m_failing;
    bool m_holdInserts = false;
    QList<std::pair<QPointer<QTcpSocket>, QJsonObject>> m_heldInserts;
    bool m_holdListings = false;
    QList<std::pair<QPointer<QTcpSocket>, QJsonObject>> m_heldListings;
    int m_pageSize = 250;
    int m_nextId = 1;
    QList<QJsonObject> m_events;
};

} // namespace hl::test
