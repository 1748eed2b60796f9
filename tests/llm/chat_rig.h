#pragma once

#include "llm/chat_model.h"
#include "support/llm_fakes/fake_chat_server.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The services a chat adapter is tested against, each with its own fake.
enum class Provider { OpenAI, XAI, OpenRouter, Anthropic, Gemini };
Q_DECLARE_METATYPE(Provider)

// A fake provider and an adapter pointed at it.
struct ChatRig
{
    std::unique_ptr<hl::test::FakeChatServer> server;
    std::unique_ptr<hl::llm::ChatModel> model;
};

inline const QString testKey = QStringLiteral("sk-test-0123456789abcdef");

ChatRig makeRig(Provider provider, std::optional<double> temperature = 0.1, const QString &key = testKey);
QString modelIdOf(Provider provider);
QByteArray providerName(Provider provider);
// The header that carries the key, and its value for `key`.
QByteArray keyHeaderName(Provider provider);
QByteArray keyHeaderValue(Provider provider, const QString &key);

// Reads the stream into `pieces`, calling `onPiece` after each; stops early after `stopAfter` pieces
// when that is not negative. The pieces read stay in `pieces` when the stream fails.
QCoro::Task<void> collectPieces(QCoro::AsyncGenerator<QString> stream, QStringList *pieces,
                                std::function<void(const QString &)> onPiece = {}, int stopAfter = -1);

// Rows of every provider, named after it.
void addProviderRows();
