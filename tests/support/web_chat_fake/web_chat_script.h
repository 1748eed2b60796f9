#pragma once

#include "support/llm_fakes/stream_step.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace hl::test {

// What the web-search chat fake answers, built by chaining:
//
//     server.setScript(WebChatScript().progress({{"action", "web_search"}}).text("Hel").text("lo").done());
//
// Each event is written as "data: <json>" and a blank line; raw() writes bytes exactly as given, for
// framing the helpers do not produce (missing blank lines, "\r" endings, comments, broken JSON).
// splitInto() re-cuts the written bytes into pieces of at most that size, so events, lines and even
// UTF-8 characters straddle chunk boundaries. After a cut-off nothing more is sent; refuse() answers
// every request with that status and body instead of a stream.
class WebChatScript
{
public:
    WebChatScript &event(const QJsonObject &object);
    WebChatScript &text(const QString &piece);
    WebChatScript &progress(const QJsonObject &progress);
    WebChatScript &urls(const QJsonObject &urls);
    WebChatScript &error(const QString &message);
    WebChatScript &done();
    WebChatScript &raw(const QByteArray &bytes);

    WebChatScript &pause(int milliseconds);
    // Sends nothing more until the fake's releaseHold().
    WebChatScript &hold();
    // Drops the connection in the middle of the body.
    WebChatScript &cutOff();
    WebChatScript &splitInto(int bytes);
    WebChatScript &refuse(int status, const QByteArray &body);

    // The steps to write, byte steps cut as splitInto() asked.
    QList<StreamStep> steps() const;
    // Every byte of the body, in order.
    QByteArray body() const;

    int refusalStatus() const { return m_refusalStatus; }
    QByteArray refusalBody() const { return m_refusalBody; }

private:
    QList<StreamStep> m_steps;
    int m_splitBytes = 0;
    int m_refusalStatus = 0;
    QByteArray m_refusalBody;
};

} // namespace hl::test
