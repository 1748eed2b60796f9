/*
 * Records a scripted answer as an ordered list of items, plus a finish reason and a refusal that
 * sit outside that order. The builder methods return the same object, so calls chain; nothing is
 * sent or checked here.
 */
#include "support/llm_fakes/chat_script.h"

namespace hl::test {

ChatScript &ChatScript::text(const QString &piece)
{
    m_items.append({Item::Kind::Text, piece, {}});
    return *this;
}

ChatScript &ChatScript::keepAlive()
{
    m_items.append({Item::Kind::KeepAlive, {}, {}});
    return *this;
}

ChatScript &ChatScript::brokenJson()
{
    m_items.append({Item::Kind::BrokenJson, {}, {}});
    return *this;
}

ChatScript &ChatScript::unknownEvent()
{
    m_items.append({Item::Kind::UnknownEvent, {}, {}});
    return *this;
}

ChatScript &ChatScript::pause(int milliseconds)
{
    m_items.append({Item::Kind::Pause, {}, {}, milliseconds});
    return *this;
}

ChatScript &ChatScript::hold()
{
    m_items.append({Item::Kind::Hold, {}, {}});
    return *this;
}

ChatScript &ChatScript::error(const QString &message, const QString &type)
{
    m_items.append({Item::Kind::Error, message, type});
    return *this;
}

ChatScript &ChatScript::cutOff()
{
    m_items.append({Item::Kind::CutOff, {}, {}});
    return *this;
}

ChatScript &ChatScript::unterminated()
{
    m_items.append({Item::Kind::Unterminated, {}, {}});
    return *this;
}

ChatScript &ChatScript::finish(const QString &providerReason)
{
    // Kept apart from the items, so its place in the chain does not matter and the last call wins.
    m_finishReason = providerReason;
    return *this;
}

ChatScript &ChatScript::refuse(int status, const QString &message, const QString &type)
{
    m_refusalStatus = status;
    m_refusalMessage = message;
    m_refusalType = type;
    return *this;
}

QString ChatScript::joinedText() const
{
    QString text;
    // Joins pieces across other items: "Hel", a keep-alive and "lo" give "Hello". Text after an
    // error or cut-off is included too.
    for (const Item &item : m_items) {
        if (item.kind == Item::Kind::Text)
            text += item.text;
    }
    return text;
}

const ChatScript::Item *ChatScript::firstError() const
{
    for (const Item &item : m_items) {
        // Points into m_items, so it is good only until the script is changed or destroyed.
        if (item.kind == Item::Kind::Error)
            return &item;
    }
    return nullptr;
}

} // namespace hl::test
