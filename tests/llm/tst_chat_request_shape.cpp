/*
 * Sends chat requests through the provider adapters to local fake servers and checks the recorded
 * HTTP requests rather than the answers. Several tests build a rig for one provider, send the same
 * five-message conversation and compare path, headers, query and JSON body with literal values.
 * Tests that need a special model id or a redirecting server construct the server and the adapter
 * themselves. In each case the call is awaited first and the record is read from the server
 * afterwards.
 */
#include "chat_rig.h"
#include "llm/providers/anthropic_chat_model.h"
#include "llm/providers/gemini_chat_model.h"
#include "llm/providers/openai_chat_model.h"
#include "support/async_wait.h"
#include "support/llm_fakes/chat_script.h"
#include "support/llm_fakes/fake_anthropic_server.h"
#include "support/llm_fakes/fake_gemini_server.h"
#include "support/llm_fakes/fake_http_server.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

using hl::llm::ChatMessage;
using hl::test::ChatScript;
using hl::test::RecordedRequest;

namespace {

// The order the default prompt family uses: earlier turns, then a system message after a question.
const QList<ChatMessage> conversation{
    ChatMessage::system(QStringLiteral("You answer in Korean.")),
    ChatMessage::human(QStringLiteral("Q1")),
    ChatMessage::ai(QStringLiteral("A1")),
    ChatMessage::human(QStringLiteral("Q2")),
    ChatMessage::system(QStringLiteral("Cite the notes.")),
};

// Waits for the whole stream before reading the record. The collected pieces are dropped, because
// callers only look at what was sent.
RecordedRequest streamedRequest(ChatRig &rig)
{
    QStringList pieces;
    hl::test::waitFor(collectPieces(rig.model->stream(conversation), &pieces));
    return rig.server->lastRequest();
}

// Counterpart of streamedRequest for the call that answers in one go; both send the same
// conversation, so a test can swap one for the other.
RecordedRequest oneShotRequest(ChatRig &rig)
{
    hl::test::waitFor(rig.model->invoke(conversation));
    return rig.server->lastRequest();
}

// The result is compared as a whole object, so an extra field in a sent message fails the test,
// while the order of the keys does not matter.
QJsonObject message(const QString &role, const QString &content)
{
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// An empty role leaves the key out altogether, which is the form expected for the system
// instruction. A role sent as an empty string would not compare equal.
QJsonObject geminiContent(const QString &role, const QString &text)
{
    QJsonObject content{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}}};
    if (!role.isEmpty())
        content.insert(QStringLiteral("role"), role);
    return content;
}

} // namespace

// What each adapter puts on the wire: address, key, model, temperature and the messages' mapping.
class ChatRequestShapeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendsModelTemperatureAndKey_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<QString>("path");
        // Five providers with two modes each give ten rows. Only Gemini has different paths for
        // the two modes; the others share one path and are told apart by the body's stream flag.
        // Gemini's paths also contain the model id, so they have to change together with the id
        // its rig uses.
        const QList<std::tuple<Provider, QString, QString>> rows{
            {Provider::OpenAI, QStringLiteral("/v1/chat/completions"),
             QStringLiteral("/v1/chat/completions")},
            {Provider::XAI, QStringLiteral("/v1/chat/completions"), QStringLiteral("/v1/chat/completions")},
            {Provider::OpenRouter, QStringLiteral("/api/v1/chat/completions"),
             QStringLiteral("/api/v1/chat/completions")},
            {Provider::Anthropic, QStringLiteral("/v1/messages"), QStringLiteral("/v1/messages")},
            {Provider::Gemini, QStringLiteral("/v1beta/models/gemini-2.5-flash:streamGenerateContent"),
             QStringLiteral("/v1beta/models/gemini-2.5-flash:generateContent")},
        };
        for (const auto &[provider, streamPath, oneShotPath] : rows) {
            QTest::addRow("%s streamed", providerName(provider).constData())
                << provider << true << streamPath;
            QTest::addRow("%s one-shot", providerName(provider).constData())
                << provider << false << oneShotPath;
        }
    }

    void sendsModelTemperatureAndKey()
    {
        QFETCH(Provider, provider);
        QFETCH(bool, streamed);
        QFETCH(QString, path);
        ChatRig rig = makeRig(provider, 0.3);
        rig.server->setScript(ChatScript().text(QStringLiteral("ok")));
        const RecordedRequest request = streamed ? streamedRequest(rig) : oneShotRequest(rig);

        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header(keyHeaderName(provider)), keyHeaderValue(provider, testKey));
        // The key belongs in the header checked above and nowhere else. URLs commonly end up in
        // logs, so the query is searched for it as well as the body.
        QVERIFY(!request.query.toString().contains(testKey));
        QVERIFY(!request.body.contains(testKey.toUtf8()));

        const QJsonObject body = request.json();
        // Gemini names the model in the path, nests the temperature under generationConfig and
        // asks for server-sent events with alt=sse. The other providers carry all three settings
        // as top-level body fields.
        if (provider == Provider::Gemini) {
            QCOMPARE(hl::test::FakeGeminiServer::modelOf(request), modelIdOf(provider));
            QCOMPARE(body.value(u"generationConfig")[u"temperature"].toDouble(), 0.3);
            // queryItemValue returns an empty string for a missing item, so the one-shot row
            // expects no alt value.
            QCOMPARE(request.query.queryItemValue(QStringLiteral("alt")),
                     streamed ? QStringLiteral("sse") : QString());
        } else {
            QCOMPARE(body.value(u"model").toString(), modelIdOf(provider));
            QCOMPARE(body.value(u"temperature").toDouble(), 0.3);
            // A missing field also reads as false here, so a one-shot body may either send false
            // or leave the flag out.
            QCOMPARE(body.value(u"stream").toBool(), streamed);
        }
    }

    void unsetTemperatureIsNotSent_data()
    {
        QTest::addColumn<Provider>("provider");
        addProviderRows();
    }

    void unsetTemperatureIsNotSent()
    {
        QFETCH(Provider, provider);
        // nullopt means that no temperature was chosen, which is different from a temperature of
        // 0.
        ChatRig rig = makeRig(provider, std::nullopt);
        const QJsonObject body = streamedRequest(rig).json();
        QVERIFY(!body.contains(QStringLiteral("temperature")));
        // Covers Gemini, where the temperature is nested. The wrapper has to be absent too, so an
        // empty generationConfig object would fail.
        QVERIFY(!body.contains(QStringLiteral("generationConfig")));
    }

    // OpenAI-style services take system messages where they stand.
    void openAIKeepsMessagesInPlace()
    {
        ChatRig rig = makeRig(Provider::OpenRouter);
        // Array comparison respects order: the second system message must stay fifth, after Q2,
        // and must not be merged with the first. Human and AI messages become the roles user and
        // assistant.
        const QJsonArray expected{
            message(QStringLiteral("system"), QStringLiteral("You answer in Korean.")),
            message(QStringLiteral("user"), QStringLiteral("Q1")),
            message(QStringLiteral("assistant"), QStringLiteral("A1")),
            message(QStringLiteral("user"), QStringLiteral("Q2")),
            message(QStringLiteral("system"), QStringLiteral("Cite the notes.")),
        };
        QCOMPARE(streamedRequest(rig).json().value(u"messages").toArray(), expected);
    }

    // The messages API has no system role: every system text goes to "system", in order.
    void anthropicMovesSystemMessagesToTheSystemField()
    {
        ChatRig rig = makeRig(Provider::Anthropic);
        const RecordedRequest request = streamedRequest(rig);
        const QJsonObject body = request.json();
        // The two system texts are joined by one blank line. Of the five messages, two end up in
        // this string and three remain in the array below, where user and assistant still
        // alternate.
        QCOMPARE(body.value(u"system").toString(),
                 QStringLiteral("You answer in Korean.\n\nCite the notes."));
        const QJsonArray expected{
            message(QStringLiteral("user"), QStringLiteral("Q1")),
            message(QStringLiteral("assistant"), QStringLiteral("A1")),
            message(QStringLiteral("user"), QStringLiteral("Q2")),
        };
        QCOMPARE(body.value(u"messages").toArray(), expected);
        // The messages API expects this version header on requests, so its value is pinned here
        // along with the body.
        QCOMPARE(request.header("anthropic-version"), QByteArray("2023-06-01"));
    }

    // No answer stops short of what the model can write: the limit is each offered model's own maximum.
    void anthropicAsksForTheModelsOwnOutputLimit_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("maxTokens");
        QTest::newRow("Claude 4 Sonnet") << "claude-sonnet-4-20250514" << 64000;
        QTest::newRow("Claude 3.5 Haiku") << "claude-3-5-haiku-latest" << 8192;
        // An id that matches no offered model falls back to 4096 instead of failing or leaving the
        // limit out.
        QTest::newRow("a model not offered") << "claude-unknown" << 4096;
    }

    void anthropicAsksForTheModelsOwnOutputLimit()
    {
        QFETCH(QString, model);
        QFETCH(int, maxTokens);
        // Built without a rig because the model id changes from row to row, while makeRig is given
        // only a provider and a temperature.
        hl::test::FakeAnthropicServer server;
        hl::llm::AnthropicChatModel chat(testKey, {model, 0.1}, server.baseUrl());
        QStringList pieces;
        hl::test::waitFor(collectPieces(chat.stream(conversation), &pieces));
        hl::test::waitFor(chat.invoke(conversation));

        // One request comes from stream and one from invoke, so the loop below checks both ways of
        // asking. Without this count, an empty list would let the loop pass unnoticed.
        QCOMPARE(server.requests().size(), 2);
        // A missing or non-numeric limit reads as -1, which equals no row's value.
        for (const RecordedRequest &request : server.requests())
            QCOMPARE(request.json().value(u"max_tokens").toInt(-1), maxTokens);
    }

    void anthropicWithoutSystemMessageSendsNoSystemField()
    {
        ChatRig rig = makeRig(Provider::Anthropic);
        QStringList pieces;
        hl::test::waitFor(
            collectPieces(rig.model->stream({ChatMessage::human(QStringLiteral("hi"))}), &pieces));
        // Tests for the key itself, since reading the value as a string would not tell an absent
        // field from an empty one.
        QVERIFY(!rig.server->lastRequest().json().contains(QStringLiteral("system")));
    }

    void geminiMapsRolesAndSystemInstruction()
    {
        ChatRig rig = makeRig(Provider::Gemini);
        const QJsonObject body = streamedRequest(rig).json();
        // Both system texts are joined by a blank line, as for Anthropic, but wrapped in a content
        // object without a role. In the contents array below, the AI turn takes the role model
        // instead of assistant.
        QCOMPARE(body.value(u"systemInstruction").toObject(),
                 geminiContent({}, QStringLiteral("You answer in Korean.\n\nCite the notes.")));
        const QJsonArray expected{
            geminiContent(QStringLiteral("user"), QStringLiteral("Q1")),
            geminiContent(QStringLiteral("model"), QStringLiteral("A1")),
            geminiContent(QStringLiteral("user"), QStringLiteral("Q2")),
        };
        QCOMPARE(body.value(u"contents").toArray(), expected);
    }

    // A model id cannot reach another path of the service.
    void geminiEncodesTheModelIdAsOnePathSegment()
    {
        hl::test::FakeGeminiServer server;
        // Put into the URL unencoded, this id would do two things: the leading dots would climb
        // from /v1beta/models/ to /v1beta/files/x, and the question mark would turn y into a
        // query. The checks below cover both effects.
        hl::llm::GeminiChatModel model(testKey, {QStringLiteral("../files/x?y"), 0.1}, server.baseUrl());
        // Whether the call succeeds is irrelevant, so an LlmException is swallowed. The request
        // count afterwards makes sure that something was sent at all.
        try {
            hl::test::waitFor(model.invoke({ChatMessage::human(QStringLiteral("hi"))}));
        } catch (const hl::llm::LlmException &) {
        }
        QCOMPARE(server.requests().size(), 1);
        QVERIFY2(server.lastRequest().path.startsWith(QStringLiteral("/v1beta/models/")),
                 qPrintable(server.lastRequest().path));
        QVERIFY(server.lastRequest().query.isEmpty());
    }

    // A service that sends the request elsewhere does not get the key sent along.
    void keyIsNotForwardedOnRedirect_data()
    {
        QTest::addColumn<Provider>("provider");
        addProviderRows();
    }

    void keyIsNotForwardedOnRedirect()
    {
        QFETCH(Provider, provider);
        // Would answer a followed redirect with 200, so its request list shows whether the adapter
        // went there.
        hl::test::FakeHttpServer elsewhere([](const RecordedRequest &, QTcpSocket *socket) {
            hl::test::FakeHttpServer::respond(socket, 200, "application/json", "{}");
        });
        QUrl target = elsewhere.url(QStringLiteral("/collect"));
        // Only the host name is replaced; port and path still lead to the second server.
        target.setHost(QStringLiteral("localhost"));
        // A 307 asks the client to repeat the same method and body at the new address, so
        // following it would resend the whole POST. The lambda holds target by reference, so
        // target must be declared before this server and outlive it. The zero Content-Length tells
        // the client that no body follows.
        hl::test::FakeHttpServer redirecting([&target](const RecordedRequest &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target.toEncoded() +
                          "\r\nContent-Length: 0\r\n\r\n");
        });
        const hl::llm::ChatModelOptions options{modelIdOf(provider), 0.1};
        // The adapters are separate classes, so the choice is made here and the call goes through
        // their common base. OpenAIChatModel serves every provider other than Anthropic and
        // Gemini.
        std::unique_ptr<hl::llm::ChatModel> model;
        if (provider == Provider::Anthropic)
            model = std::make_unique<hl::llm::AnthropicChatModel>(testKey, options, redirecting.url());
        else if (provider == Provider::Gemini)
            model = std::make_unique<hl::llm::GeminiChatModel>(testKey, options, redirecting.url());
        else
            model = std::make_unique<hl::llm::OpenAIChatModel>(testKey, options, redirecting.url());

        // Stays 0 if invoke returns without throwing, so the comparison with 307 also fails when
        // no error is raised.
        int status = 0;
        try {
            hl::test::waitFor(model->invoke(conversation));
        } catch (const hl::llm::LlmException &error) {
            status = error.status();
        }
        // The redirect itself must surface as the error, after a single request and without a
        // visit to the second server.
        QCOMPARE(status, 307);
        QCOMPARE(redirecting.requests().size(), 1);
        QVERIFY(elsewhere.requests().isEmpty());
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file;
// moc's output for it has to be compiled in the same place.
HL_REGISTER_TEST(ChatRequestShapeTest);
#include "tst_chat_request_shape.moc"
