#pragma once

#include "base/async/async_lock.h"
#include "base/net/http_client.h"
#include "base/state/provider.h"
#include "features/calendar/services/google_endpoints.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace hl::backend {
class FunctionsClient;
}

namespace hl {

class OAuthRedirectListener;
class SecretStore;

// What an appointment puts into its Google event. "" stands for no description or location.
struct GoogleEventFields
{
    QString summary;
    QDateTime start;
    QDateTime end;
    QString description;
    QString location;
};

// How a browser sign-in ended. Converts to true only when linked.
struct GoogleSignIn
{
    enum class Outcome {
        Linked,
        // The user did not allow the access on Google's consent page.
        Denied,
        // The browser did not come back in time.
        TimedOut,
        // Ended here: the page that asked went away, or a new sign-in began.
        Cancelled,
        // The app's Google client (its id, or the secret the backend keeps) could not be had.
        Unavailable,
        // Anything else: the redirect could not be listened for, Google refused the code, the
        // network failed. The detail is in the log.
        Failed,
    };

    Outcome outcome = Outcome::Failed;

    explicit operator bool() const { return outcome == Outcome::Linked; }
};

// Links the signed-in user's Google account to the calendar: the desktop sign-in (authorization code
// with PKCE and a checked `state`, through a loopback redirect), the tokens in the secret store, and
// the event operations on the user's primary calendar. The OAuth client secret is asked of the
// backend's function at every sign-in and renewal and never kept. An access token that has expired,
// or that the API refuses with 401, is renewed once with the refresh token and the call sent again.
class GoogleCalendarService
{
public:
    struct Options
    {
        // The loopback port the sign-in listens on. The registered client names 8080 in its redirect
        // address; 0 lets the system pick a free one, which a desktop-app client accepts.
        quint16 redirectPort = 8080;
        // How long the browser has to come back before the sign-in gives up and frees the port.
        std::chrono::milliseconds signInLimit = std::chrono::minutes(5);
        // Shows the consent page; the default opens the desktop's browser.
        std::function<void(const QUrl &)> openBrowser;
    };

    GoogleCalendarService(backend::FunctionsClient &functions, std::shared_ptr<SecretStore> store,
                          GoogleEndpoints endpoints, QString clientId, Options options);
    ~GoogleCalendarService();

    // The whole browser flow; true once connected. Never throws: a failure is logged as a warning and
    // says how the sign-in ended.
    QCoro::Task<GoogleSignIn> signInWithGoogle();
    // Ends a sign-in that waits for the browser (it then gives false); nothing when none waits.
    void cancelSignIn();
    QCoro::Task<std::optional<QString>> getRefreshToken();
    QCoro::Task<> signOut();
    // Connects again from a refresh token kept from an earlier sign-in. Never throws.
    QCoro::Task<bool> initializeFromStoredCredentials(QString refreshToken);
    bool isConnected() const { return m_connection.has_value(); }
    // The owner-only file the tokens are kept in where no keyring answers; none in a keyring.
    QCoro::Task<std::optional<QString>> tokenFile();

    // Every event from 60 days ago to 180 days ahead, all pages, by start time.
    QCoro::Task<QList<QJsonObject>> listEvents();
    // Every event that overlaps [from, to), all pages, by start time.
    QCoro::Task<QList<QJsonObject>> listEventsBetween(QDateTime from, QDateTime to);
    // The new event's id.
    QCoro::Task<QString> insertEvent(GoogleEventFields fields);
    // Changes only the five fields; the event's other properties stay.
    QCoro::Task<> updateEvent(QString eventId, GoogleEventFields fields);
    QCoro::Task<> deleteEvent(QString eventId);

    // Held by whoever changes both this calendar and the rows that copy it (the mirror, the appointment
    // editor) for the whole change, so that neither ever reads the other's change half done.
    AsyncLock &mirrorLock() { return m_mirrorLock; }

    // The secret-store names of the tokens.
    static const QString accessTokenKey;
    static const QString refreshTokenKey;
    static const QString expiresInKey;

private:
    struct Connection
    {
        QString accessToken;
        QString refreshToken;
        // When the access token stops working; invalid when unknown.
        QDateTime expiresAt;
    };

    QCoro::Task<GoogleSignIn::Outcome> signIn();
    QCoro::Task<bool> reconnect(QString refreshToken);
    QCoro::Task<std::optional<QString>> clientSecret();
    QCoro::Task<std::optional<QJsonObject>> requestTokens(QList<std::pair<QString, QString>> form,
                                                          QString failurePrefix);
    QList<std::pair<QString, QString>> refreshForm(const QString &secret, const QString &refreshToken) const;
    QCoro::Task<> renewAccessToken();
    QCoro::Task<QJsonObject> calendarCall(QByteArray method, QUrl url, QJsonObject body = {});
    QCoro::Task<HttpResponse> sendAuthorized(QByteArray method, QUrl url, QByteArray body);
    const Connection &connected() const;

    backend::FunctionsClient &m_functions;
    std::shared_ptr<SecretStore> m_store;
    GoogleEndpoints m_endpoints;
    QString m_clientId;
    Options m_options;
    HttpClient m_http;
    std::optional<Connection> m_connection;
    QPointer<OAuthRedirectListener> m_listener;
    AsyncLock m_mirrorLock;
};

// One service per container, so the link made in the settings is the one the calendar page uses.
extern const Provider<std::shared_ptr<GoogleCalendarService>> googleCalendarServiceProvider;

} // namespace hl
