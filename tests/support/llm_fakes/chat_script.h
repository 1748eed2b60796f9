#pragma once

#include <QList>
#include <QString>

namespace hl::test {

// What a chat fake answers, built by chaining:
//
//     server.setScript(ChatScript().text("Hel").keepAlive().text("lo").error("Overloaded"));
//
// A streamed request gets the items in order in the provider's own event format; a one-shot request
// gets the joined text, or, when the script holds an error, status 500 with that error. After an error,
// a cut-off or unterminated() nothing more is sent. refuse() makes every request fail before any
// answer. finish() names the reason the answer ends with, in the provider's own field of both answer
// forms.
class ChatScript
{
public:
    struct Item
    {
        enum class Kind {
            Text,
            KeepAlive,
            BrokenJson,
            UnknownEvent,
            Pause,
            Hold,
            Error,
            CutOff,
            Unterminated
        };
        Kind kind;
        QString text; // Text: the piece; Error: the message
        QString type; // Error: the provider's error type
        int milliseconds = 0;
    };

    ChatScript &text(const QString &piece);
    // Something the provider sends to keep the connection open and clients skip.
    ChatScript &keepAlive();
    // A data line that is not JSON.
    ChatScript &brokenJson();
    // An event the client does not know and must skip (see each fake for its form).
    ChatScript &unknownEvent();
    ChatScript &pause(int milliseconds);
    // Sends nothing more until the fake's releaseHold().
    ChatScript &hold();
    // The provider's mid-stream error event; the stream then ends.
    ChatScript &error(const QString &message, const QString &type = {});
    // Drops the connection in the middle of the body.
    ChatScript &cutOff();
    // Ends the body cleanly but without the provider's end marker ("[DONE]", message_stop, the Gemini
    // object with a finish reason).
    ChatScript &unterminated();
    // The finish reason the answer ends with, as the provider names it: "length" or "content_filter"
    // (OpenAI-style), "max_tokens" or "refusal" (Anthropic), "MAX_TOKENS" or "SAFETY" (Gemini). Unset,
    // the answer ends as a whole one does.
    ChatScript &finish(const QString &providerReason);
    // Answers every request with this HTTP status and the provider's error body.
    ChatScript &refuse(int status, const QString &message, const QString &type = {});

    QList<Item> items() const { return m_items; }
    QString joinedText() const;
    // The first Error item, if any.
    const Item *firstError() const;

    // Empty when the answer ends as a whole one does.
    QString finishReason() const { return m_finishReason; }

    int refusalStatus() const { return m_refusalStatus; }
    QString refusalMessage() const { return m_refusalMessage; }
    QString refusalType() const { return m_refusalType; }

private:
    QList<Item> m_items;
    QString m_finishReason;
    int m_refusalStatus = 0;
    QString m_refusalMessage;
    QString m_refusalType;
};

} // namespace hl::test
