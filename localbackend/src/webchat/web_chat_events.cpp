/*
 * Turns the steps of an answer into server-sent events on a shared body stream. Each JSON event is
 * an object with a single top-level key, progress, text, urls or error, by which the reader tells
 * them apart. done() must be the last call, since it closes the stream.
 */
#include "webchat/web_chat_events.h"

#include "http/body_stream.h"

#include <QJsonDocument>

namespace hl::localbackend {

WebChatEvents::WebChatEvents(std::shared_ptr<BodyStream> out) : m_out(std::move(out))
{
}

void WebChatEvents::progress(int step, const QString &action, const QString &description,
                             const QJsonObject &details)
{
    event({{QStringLiteral("progress"), QJsonObject{{QStringLiteral("step"), step},
                                                    {QStringLiteral("action"), action},
                                                    {QStringLiteral("description"), description},
                                                    {QStringLiteral("details"), details}}}});
}

void WebChatEvents::text(const QString &piece)
{
    event({{QStringLiteral("text"), piece}});
}

void WebChatEvents::urls(const QJsonObject &urls)
{
    event({{QStringLiteral("urls"), urls}});
}

void WebChatEvents::error(const QString &message)
{
    event({{QStringLiteral("error"), message}});
}

void WebChatEvents::done()
{
    // The end mark is plain text rather than JSON, so it is written directly instead of through
    // event().
    m_out->write("data: [DONE]\n\n");
    m_out->close();
}

void WebChatEvents::event(const QJsonObject &object)
{
    // Compact JSON holds no line break, so one event is always one "data: " line.
    m_out->write("data: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n");
}

} // namespace hl::localbackend
