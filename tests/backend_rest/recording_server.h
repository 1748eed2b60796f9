#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

// A loopback HTTP peer that records each request exactly as it arrived on the socket and answers
// with the next canned response, or stays silent (to exercise time limits).
class RecordingServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query, byte for byte
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    explicit RecordingServer(QObject *parent = nullptr);

    quint16 port() const;
    QByteArray baseUrl() const;
    // Answers requests in order; once the queue is empty every request gets `200 []`.
    void enqueue(const Response &response);
    void enqueueJson(int status, const QByteArray &json,
                     const QList<QPair<QByteArray, QByteArray>> &headers = {});
    void setSilent(bool silent) { m_silent = silent; }
    const QList<Request> &requests() const { return m_requests; }

private:
    void readFrom(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Response> m_queue;
    QList<Request> m_requests;
    bool m_silent = false;
};
