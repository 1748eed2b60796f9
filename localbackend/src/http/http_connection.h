#pragma once

#include "http/http_request.h"
#include "http/request_framing.h"
#include "http/route.h"

#include <QObject>

#include <functional>

class QTcpSocket;

namespace hl::localbackend {

struct HttpResponse;

// One HTTP/1.1 connection of the gateway: reads each request off the socket, hands it to the
// gateway whole, and writes the answer. Requests on a connection are served one after another:
// the next is read only once the answer to the one before is out, so answers keep their order.
//
// A body larger than its route takes is refused as soon as its size shows, declared or chunked,
// without being read whole: the refusal goes out at once, the rest of the body is read and dropped
// (a client still sending would otherwise miss the answer), and the connection ends. Bytes that
// are no HTTP request, or a head past its limit, get a refusal too, after which the connection stops
// sending and drops whatever comes until the client closes.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    struct Handlers
    {
        // The route for a request whose head has come (captures are filled in).
        std::function<RouteChoice(HttpRequest &request)> choose;
        // Serves a whole request; the answer comes back through answer().
        std::function<void(HttpRequest request, RouteChoice choice, HttpConnection *connection)> serve;
        // Takes over a socket whose request, still unread in it, asks to become a WebSocket.
        std::function<void(QTcpSocket *socket)> upgrade;
    };

    // Owns the socket from now on; a child of it.
    HttpConnection(QTcpSocket *socket, const Handlers &handlers);

    // The answer to the request being served. A streamed body keeps the connection until it closes.
    void answer(const HttpResponse &response);

private:
    enum class State {
        Reading,   // between requests, or within one that is still arriving
        Answering, // a whole request is with the gateway
        Draining,  // refused: the rest of the request is dropped, then the connection ends
        Stopped,   // cannot be followed any further: whatever comes is dropped
    };

    void readRequests();
    // Follows the next bytes in the socket; false when nothing more can be done with them now.
    bool readSome();
    // Acts on what the framing found; false when reading stops for now.
    bool onEvent(RequestFraming::Event event);
    bool onHead();
    void drain();
    void sendNow(const QByteArray &bytes);
    void answerStream(const HttpResponse &response);
    // The answer is out: the connection ends or reads on.
    void finishAnswer();
    // Refuses the request and reads the rest of it (its end is known) before the connection ends.
    void refuse(const HttpResponse &response);
    // The refusal on the wire, with Connection: close.
    void writeRefusal(const HttpResponse &response);
    HttpResponse tooLarge() const;
    void stopAfterAnswer();
    // Asks for prompt acknowledgements while the client still owes bytes of a request.
    void acknowledgeWhileUnfinished();

    QTcpSocket *m_socket;
    Handlers m_handlers;
    RequestFraming m_framing;
    State m_state = State::Reading;
    HttpRequest m_request; // the current one
    RouteChoice m_choice;
    bool m_keepAlive = true;
    bool m_headOnly = false;
    bool m_inReadLoop = false;
};

} // namespace hl::localbackend
