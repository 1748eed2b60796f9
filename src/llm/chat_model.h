#pragma once

#include "llm/chat_model_options.h"
#include "llm/messages/chat_message.h"
#include "llm/messages/prompt_value.h"

#include <QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>

namespace hl::llm {

// A chat model of one provider. Both calls fail with LlmException; an answer the model did not finish
// (cut off at its output limit, stopped by the provider, or a stream without its end marker) fails
// with IncompleteAnswerException, so that no caller takes part of an answer for the whole. A model may
// be destroyed while one of its calls runs: each call keeps what it needs.
class ChatModel
{
public:
    explicit ChatModel(ChatModelOptions options);
    virtual ~ChatModel();
    ChatModel(const ChatModel &) = delete;
    ChatModel &operator=(const ChatModel &) = delete;

    // The whole answer as one AI message.
    virtual QCoro::Task<ChatMessage> invoke(PromptValue prompt) = 0;

    // The answer's text in pieces, in the order the provider sends them; their concatenation is the
    // answer. An error the provider reports mid-answer, or the answer's being cut off, is thrown after
    // the pieces before it. Nothing is sent before the first piece is awaited, and stopping the
    // iteration aborts the request.
    virtual QCoro::AsyncGenerator<QString> stream(PromptValue prompt) = 0;

    QString model() const { return m_options.model; }
    std::optional<double> temperature() const { return m_options.temperature; }

protected:
    const ChatModelOptions &options() const { return m_options; }

private:
    ChatModelOptions m_options;
};

} // namespace hl::llm
