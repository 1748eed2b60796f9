/*
 * Builds a list of stream steps by chaining. The event helpers all end in raw(), which appends a
 * byte step, while pauses, holds and cut-offs are steps of their own. Splitting is only noted
 * while building and applied when the steps are read, so it covers the whole script wherever it
 * was called in the chain.
 */
#include "support/web_chat_fake/web_chat_script.h"

#include <QJsonDocument>

namespace hl::test {

WebChatScript &WebChatScript::event(const QJsonObject &object)
{
    return raw("data: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n");
}

WebChatScript &WebChatScript::text(const QString &piece)
{
    return event({{QStringLiteral("text"), piece}});
}

WebChatScript &WebChatScript::progress(const QJsonObject &progress)
{
    return event({{QStringLiteral("progress"), progress}});
}

WebChatScript &WebChatScript::urls(const QJsonObject &urls)
{
    return event({{QStringLiteral("urls"), urls}});
}

WebChatScript &WebChatScript::error(const QString &message)
{
    return event({{QStringLiteral("error"), message}});
}

WebChatScript &WebChatScript::done()
{
    return raw("data: [DONE]\n\n");
}

WebChatScript &WebChatScript::raw(const QByteArray &bytes)
{
    m_steps.append({StreamStep::Kind::Bytes, bytes, 0});
    return *this;
}

WebChatScript &WebChatScript::pause(int milliseconds)
{
    m_steps.append({StreamStep::Kind::Pause, {}, milliseconds});
    return *this;
}

WebChatScript &WebChatScript::hold()
{
    m_steps.append({StreamStep::Kind::Hold, {}, 0});
    return *this;
}

WebChatScript &WebChatScript::cutOff()
{
    m_steps.append({StreamStep::Kind::CutOff, {}, 0});
    return *this;
}

WebChatScript &WebChatScript::splitInto(int bytes)
{
    m_splitBytes = bytes;
    return *this;
}

// A status of 0 means no refusal; any other makes the server ignore the steps.
WebChatScript &WebChatScript::refuse(int status, const QByteArray &body)
{
    m_refusalStatus = status;
    m_refusalBody = body;
    return *this;
}

QList<StreamStep> WebChatScript::steps() const
{
    // Without a positive size, each byte step stays one piece as it was added.
    if (m_splitBytes <= 0)
        return m_steps;
    // Byte steps in a row are joined first, so the cuts fall anywhere, not only inside one event.
    QList<StreamStep> cut;
    QByteArray run;
    const auto flush = [&] {
        // With splitInto(10), text("Hel") and text("lo") make 22 and 21 bytes, joined to 43 and
        // cut into 10, 10, 10, 10 and 3; the third piece spans both events.
        for (qsizetype at = 0; at < run.size(); at += m_splitBytes)
            cut.append({StreamStep::Kind::Bytes, run.mid(at, m_splitBytes), 0});
        run.clear();
    };
    for (const StreamStep &step : m_steps) {
        if (step.kind == StreamStep::Kind::Bytes) {
            run += step.bytes;
            continue;
        }
        // Bytes gathered so far go out before a pause, hold or cut-off, so no piece crosses it and
        // the timing stays where the script put it.
        flush();
        cut.append(step);
    }
    flush();
    return cut;
}

// Steps other than bytes carry none and add nothing here. Splitting does not matter, and bytes
// added after a cut-off are still included.
QByteArray WebChatScript::body() const
{
    QByteArray bytes;
    for (const StreamStep &step : m_steps)
        bytes += step.bytes;
    return bytes;
}

} // namespace hl::test
