#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace hl::localbackend {

// The web-search chat service's answer as server-sent events: one JSON object per "data: " line,
// each followed by a blank line, and "data: [DONE]" at the end.
class WebChatEvents
{
public:
    void progress(int step, const QString &action, const QString &description, const QJsonObject &details);
    void text(const QString &piece);
    void urls(const QJsonObject &urls);
    void error(const QString &message);
    void done();

    const QByteArray &body() const { return m_body; }

private:
    void event(const QJsonObject &object);

    QByteArray m_body;
};

} // namespace hl::localbackend
