/*
 * Builds a fake chat server with an adapter pointed at it, and supplies the model name, key header
 * and test row that go with each provider. The server is made first because the adapter takes its
 * address from it. Five providers share three adapters: xAI and OpenRouter use the OpenAI one. A
 * new provider needs a case in makeRig and modelIdOf, a name and a row; without a case of its own
 * its key header is Authorization.
 */
#include "chat_rig.h"

#include "llm/providers/anthropic_chat_model.h"
#include "llm/providers/gemini_chat_model.h"
#include "llm/providers/openai_chat_model.h"
#include "support/llm_fakes/fake_anthropic_server.h"
#include "support/llm_fakes/fake_gemini_server.h"
#include "support/llm_fakes/fake_openai_server.h"

#include <QTest>

using namespace hl;

ChatRig makeRig(Provider provider, std::optional<double> temperature, const QString &key)
{
    // ChatRig declares the model after the server, so the model is destroyed first, while the
    // server it points at still exists.
    ChatRig rig;
    const llm::ChatModelOptions options{modelIdOf(provider), temperature};
    switch (provider) {
    case Provider::OpenAI:
    case Provider::XAI:
        rig.server = std::make_unique<test::FakeOpenAIServer>(QStringLiteral("/v1"));
        rig.model = std::make_unique<llm::OpenAIChatModel>(key, options, rig.server->baseUrl());
        break;
    case Provider::OpenRouter:
        rig.server = std::make_unique<test::FakeOpenAIServer>(QStringLiteral("/api/v1"));
        rig.model = std::make_unique<llm::OpenAIChatModel>(key, options, rig.server->baseUrl(),
                                                           QStringLiteral("OpenRouter"));
        break;
    case Provider::Anthropic:
        rig.server = std::make_unique<test::FakeAnthropicServer>();
        rig.model = std::make_unique<llm::AnthropicChatModel>(key, options, rig.server->baseUrl());
        break;
    case Provider::Gemini:
        rig.server = std::make_unique<test::FakeGeminiServer>();
        rig.model = std::make_unique<llm::GeminiChatModel>(key, options, rig.server->baseUrl());
        break;
    }
    // The rig starts with matching keys. A test of a refused key sets another expected key
    // afterwards.
    rig.server->setExpectedKey(key);
    return rig;
}

QString modelIdOf(Provider provider)
{
    switch (provider) {
    case Provider::OpenAI:
        return QStringLiteral("gpt-4.1");
    case Provider::XAI:
        return QStringLiteral("grok-3-mini");
    case Provider::OpenRouter:
        return QStringLiteral("openai/gpt-oss-120b");
    case Provider::Anthropic:
        return QStringLiteral("claude-3-5-haiku-latest");
    case Provider::Gemini:
        return QStringLiteral("gemini-2.5-flash");
    }
    // Reached only by a value outside the enum. With no default above, compilers can warn when a
    // new provider has no case.
    return {};
}

QByteArray providerName(Provider provider)
{
    // Indexed by the enum's value, so the order must follow its declaration: Gemini is 4, the
    // fifth name.
    static const char *names[] = {"OpenAI", "xAI", "OpenRouter", "Anthropic", "Gemini"};
    return names[int(provider)];
}

QByteArray keyHeaderName(Provider provider)
{
    switch (provider) {
    case Provider::Anthropic:
        return "x-api-key";
    case Provider::Gemini:
        return "x-goog-api-key";
    default:
        return "Authorization";
    }
}

QByteArray keyHeaderValue(Provider provider, const QString &key)
{
    // Only the Authorization header has the "Bearer " prefix; the other two carry the bare key.
    if (keyHeaderName(provider) == "Authorization")
        return QByteArray("Bearer ").append(key.toUtf8());
    return key.toUtf8();
}

// The stream is taken by value, so the coroutine owns it and it goes away with the coroutine.
// `pieces` is only pointed at and must outlive the task.
QCoro::Task<void> collectPieces(QCoro::AsyncGenerator<QString> stream, QStringList *pieces,
                                std::function<void(const QString &)> onPiece, int stopAfter)
{
    QCORO_FOREACH(const QString &piece, stream)
    {
        pieces->append(piece);
        if (onPiece)
            onPiece(piece);
        // The size is at least 1 here, so neither -1 nor 0 ever stops the loop. Pieces already in
        // the list before the call count too.
        if (pieces->size() == stopAfter)
            co_return;
    }
}

// The caller must have added a single Provider column first, or the rows do not fit the table.
void addProviderRows()
{
    QTest::addRow("OpenAI") << Provider::OpenAI;
    QTest::addRow("xAI") << Provider::XAI;
    QTest::addRow("OpenRouter") << Provider::OpenRouter;
    QTest::addRow("Anthropic") << Provider::Anthropic;
    QTest::addRow("Gemini") << Provider::Gemini;
}
