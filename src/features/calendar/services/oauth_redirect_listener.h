#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QTcpSocket;

namespace hl {

// The one-shot web server the browser comes back to after Google's consent page, on 127.0.0.1. It
// takes the first request for "/" that carries this sign-in's `state` and then closes. Anything else
// is answered and changes nothing: another path (a browser also asks for /favicon.ico) gets 404, and
// a request without this sign-in's `state` gets 400, so that no other local program can end the
// sign-in by knocking first. The browser is told the sign-in succeeded only when a code came.
class OAuthRedirectListener : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        enum class Kind {
            // `value` is the authorization code.
            Code,
            // The user refused or Google failed; `value` is Google's error.
            Denied,
            // A request for "/" with neither a code nor an error.
            NoCode,
            TimedOut,
            Cancelled,
        };
        Kind kind;
        QString value;
    };

    explicit OAuthRedirectListener(QString expectedState, QObject *parent = nullptr);
    ~OAuthRedirectListener() override;

    // Listens on 127.0.0.1:`port`, or on a free port the system picks for 0. Throws AppException
    // saying which port is needed when it is taken.
    void listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

    // Waits for the browser, at most `limit`, unless cancel() ends the wait first. The port is
    // released when this returns.
    QCoro::Task<Outcome> outcome(std::chrono::milliseconds limit);
    void cancel();

Q_SIGNALS:
    void finished();

private:
    void accept();
    void read(QTcpSocket *socket);
    void answerRedirect(QTcpSocket *socket, const QUrl &target);
    void finish(Outcome outcome);

    QTcpServer m_server;
    QString m_expectedState;
    QTimer m_limit;
    std::optional<Outcome> m_outcome;
};

} // namespace hl
