#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace hl::localbackend {

class BodyStream;

// The web-search chat service's answer as server-sent events, written to the response as they
// happen: one JSON object per "data: " line, each followed by a blank line, and "data: [DONE]" at the
// end, which closes the response.
class WebChatEvents
{
public:
    explicit WebChatEvents(std::shared_ptr<BodyStream> out);

    void progress(int step, const QString &action, const QString &description, const QJsonObject &details);
    void text(const QString &piece);
    void urls(const QJsonObject &urls);
    void error(const QString &message);
    void done();

private:
    void event(const QJsonObject &object);

    std::shared_ptr<BodyStream> m_out;
};

} // namespace hl::localbackend
