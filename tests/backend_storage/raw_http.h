#pragma once

#include <QByteArray>
#include <QUrl>

// One request written byte for byte on a fresh connection, so the request target reaches the
// server exactly as given (no client-side path clean-up). Returns the status, or 0 on no answer.
struct RawHttpReply
{
    int status = 0;
    QByteArray body;
};

RawHttpReply rawHttp(const QUrl &server, const QByteArray &method, const QByteArray &target,
                     const QByteArray &headers = {}, const QByteArray &body = {});
