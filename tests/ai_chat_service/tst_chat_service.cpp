/*
 * Checks how ChatService turns a question into an HTTP request and the event stream that comes
 * back into items. A WebChatScript tells the fake server what to answer, ask sends one question
 * and reads the stream to its end, and the StreamResult is compared as lines of text. Two kinds of
 * trouble are kept apart throughout: an event that cannot be understood, or an error sent by the
 * service, becomes an "error:" item and reading goes on, while a failed request or an unreadable
 * body ends the stream and lands in `failure`.
 */
#include "features/ai/services/chat_service.h"
#include "features/ai/services/incomplete_answer_notice.h"
#include "stream_result.h"
#include "support/async_wait.h"
#include "support/console_capture.h"
#include "support/test_registry.h"
#include "support/web_chat_fake/fake_web_chat_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::ChatService;
using hl::test::FakeWebChatServer;
using hl::test::WebChatScript;

// Both types are used as columns of QTest data tables, which store their cells as metatypes.
Q_DECLARE_METATYPE(WebChatScript)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The lines joined by `ending`, the body of a stream as the service would write it.
QByteArray lines(const QStringList &texts, const QByteArray &ending = "\n")
{
    // The ending follows each text, the last one included: {"a", ""} gives "a\n\n", an event and
    // the blank line that closes it. A row that needs an unterminated last line appends it after
    // the call.
    QByteArray body;
    for (const QString &text : texts)
        body += text.toUtf8() + ending;
    return body;
}

// Blocks until the stream has ended, so a ChatService created inside the call expression is still
// alive while its answer is read.
StreamResult ask(const ChatService &service, const QString &apiKey = QStringLiteral("sk-test"),
                 const QString &displayName = QStringLiteral("OpenAI-4.1"))
{
    return hl::test::waitFor(readAll(service.sendMessageStream(
        apiKey, QStringLiteral("chat-1"), QStringLiteral("질문"), displayName, QStringLiteral("user-1"))));
}

// These three are bare lines without an ending, so the same text can be used with LF, CRLF and CR.
const QString hel = QStringLiteral(R"(data: {"text":"Hel"})");
const QString lo = QStringLiteral(R"(data: {"text":"lo"})");
const QString doneLine = QStringLiteral("data: [DONE]");
// Written the way described() prints it: the notice comes as a last error item, not as the
// stream's failure.
const QString cutShort = QStringLiteral(
    "error:⚠️ 답변 스트림이 끝 표시 없이 끊겼습니다. 완전한 답변이 아닙니다.");

} // namespace

class ChatServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eventsBecomeItems_data()
    {
        QTest::addColumn<WebChatScript>("script");
        QTest::addColumn<QStringList>("expected");

        // The result shared by the rows that differ only in how the same two events are framed.
        const QStringList helLo{"text:Hel", "text:lo"};
        QTest::newRow("blank lines between events")
            << WebChatScript().raw(lines({hel, "", lo, "", doneLine, ""})) << helLo;
        QTest::newRow("no blank lines: each data line starts an event")
            << WebChatScript().raw(lines({hel, lo, doneLine})) << helLo;
        // The open event is still delivered when the end line follows it directly, with no blank
        // line between.
        QTest::newRow("done right after an event")
            << WebChatScript().raw(lines({hel, doneLine})) << QStringList{"text:Hel"};
        // The end line is recognised despite the spaces around it, and "lo" after it must not show
        // up.
        QTest::newRow("done with blanks around it, nothing after it read")
            << WebChatScript().raw(lines({hel, "  data: [DONE] ", lo})) << QStringList{"text:Hel"};
        // A body without its end line may be an answer cut short: the reader says so last.
        QTest::newRow("last event without done or blank line")
            << WebChatScript().raw(lines({hel, ""}) + lo.toUtf8()) << (helLo + QStringList{cutShort});
        QTest::newRow("body ending without done")
            << WebChatScript().text(QStringLiteral("Hel")) << QStringList{"text:Hel", cutShort};
        // No cutShort is expected here: the end line counts even when the body stops before its
        // line ending.
        QTest::newRow("done split from its line end at the body's end")
            << WebChatScript().raw(lines({hel, ""}) + doneLine.toUtf8()) << QStringList{"text:Hel"};
        QTest::newRow("CRLF endings")
            << WebChatScript().raw(lines({hel, "", lo, "", doneLine}, "\r\n")) << helLo;
        QTest::newRow("CR endings") << WebChatScript().raw(lines({hel, "", lo, "", doneLine}, "\r")) << helLo;
        // Since a data line opens a new event, the empty one is closed by the line after it. Its
        // empty content is not valid JSON and gives an error, and "Hel" is still read.
        QTest::newRow("empty data line is an event of its own")
            << WebChatScript().raw(lines({"data: ", hel, "", doneLine}))
            << QStringList{"error:Failed to process SSE message: *", "text:Hel"};
        // Only one item comes out although the event has two members. The two bars with nothing
        // behind them are the missing description and details.
        QTest::newRow("progress wins over text")
            << WebChatScript()
                   .raw(lines({R"(data: {"text":"x","progress":{"action":"web_search"}})", ""}))
                   .done()
            << QStringList{"progress:web_search||"};
        QTest::newRow("none of the four members")
            << WebChatScript().raw(lines({R"(data: {"foo":1})", ""})).done()
            << QStringList{"error:Failed to process SSE message: Unknown SSE message type: *"};
        // The counts read referenced/search: one referenced source and no search results. The
        // missing title does not make the entry invalid.
        QTest::newRow("referenced source with only a url")
            << WebChatScript()
                   .urls({{"referenced_urls", QJsonArray{QJsonObject{{"url", "https://a.example"}}}}})
                   .done()
            << QStringList{"urls:1/0"};
        QTest::newRow("comment outside an event is ignored")
            << WebChatScript().raw(lines({": keep-alive", hel, ""})).done() << QStringList{"text:Hel"};
        // Once an event is open, lines up to the blank one belong to it, so the comment ends up
        // behind the JSON of "Hel" and spoils it. The blank line closes the damage, and "lo" is
        // read normally.
        QTest::newRow("comment inside an event breaks its JSON")
            << WebChatScript().raw(lines({hel, ": keep-alive", "", lo, ""})).done()
            << QStringList{"error:Failed to process SSE message: *", "text:lo"};
        // The same rule as for comments: an "event:" line gets no special treatment inside an open
        // event and becomes part of its JSON.
        QTest::newRow("event field glued to the open event")
            << WebChatScript().raw(lines({hel, "event: message", ""})).done()
            << QStringList{"error:Failed to process SSE message: *"};
        QTest::newRow("service error does not end the stream")
            << WebChatScript().error(QStringLiteral("quota exceeded")).text(QStringLiteral("after")).done()
            << QStringList{"error:quota exceeded", "text:after"};
        QTest::newRow("malformed JSON") << WebChatScript().raw(lines({R"(data: {"text": )", ""})).done()
                                        << QStringList{"error:Failed to process SSE message: *"};
        QTest::newRow("JSON that is no object")
            << WebChatScript().raw(lines({R"(data: ["text"])", ""})).done()
            << QStringList{"error:Failed to process SSE message: *"};
        QTest::newRow("text of the wrong kind")
            << WebChatScript().raw(lines({R"(data: {"text":5})", ""})).done()
            << QStringList{"error:Failed to process SSE message: *"};
        // The key being present is what selects the progress branch, even with a null value, so
        // the valid text beside it is not used as a fallback.
        QTest::newRow("null progress")
            << WebChatScript().raw(lines({R"(data: {"progress":null,"text":"x"})", ""})).done()
            << QStringList{"error:Failed to parse progress data: *"};
        // The number has to be whole: 1.5 is rejected, not rounded, and the valid action is lost
        // with it.
        QTest::newRow("step that is no integer")
            << WebChatScript().progress({{"step", 1.5}, {"action", "web_search"}}).done()
            << QStringList{"error:Failed to parse progress data: *"};
        // An empty object is valid progress, with action, description and details all empty; only
        // members of the wrong kind are errors.
        QTest::newRow("progress with every member missing")
            << WebChatScript().progress({}).done() << QStringList{"progress:||"};
        // An empty map is fine and counts as 0/0, while a list in its place is an error. Both in
        // one script also show that the first does not disturb the second.
        QTest::newRow("urls that are no map")
            << WebChatScript().urls({}).raw(lines({R"(data: {"urls":[1]})", ""})).done()
            << QStringList{"urls:0/0", "error:Failed to parse URLs data: *"};
        QTest::newRow("source list entry that is no map")
            << WebChatScript().urls({{"search_result_urls", QJsonArray{"https://a.example"}}}).done()
            << QStringList{"error:Failed to parse URLs data: *"};
        // Each Korean letter takes three bytes in UTF-8, so decoding chunk by chunk would break
        // them; the bytes have to be joined first. Of the five queries the details name two, a and
        // b, and count the other 3.
        QTest::newRow("every event cut into single bytes, Korean included")
            << WebChatScript()
                   .progress({{"step", 1},
                              {"action", "web_search"},
                              {"description", "검색 중"},
                              {"details", QJsonObject{{"queries", QJsonArray{"a", "b", "c", "d", "e"}}}}})
                   .text(QStringLiteral("안녕"))
                   .raw(lines({hel, "", doneLine}, "\r\n"))
                   .splitInto(1)
            << QStringList{"progress:web_search|검색 중|검색어: a, b 외 3개", "text:안녕", "text:Hel"};
        // The line of "Hel" is 20 bytes long, so a chunk of 21 ends with its CR and the next one
        // begins with the LF. Taking the two for separate line ends would see a blank line that is
        // not there.
        QTest::newRow("CRLF split between chunks")
            << WebChatScript().raw(lines({hel, "", lo, "", doneLine}, "\r\n")).splitInto(21) << helLo;
    }

    void eventsBecomeItems()
    {
        QFETCH(WebChatScript, script);
        QFETCH(QStringList, expected);
        FakeWebChatServer server;
        server.setScript(script);
        const StreamResult result = ask(ChatService(server.baseUrl()));
        // Even the rows with malformed events must end without a failure; their errors are
        // expected among the items.
        QVERIFY2(!result.failure, qPrintable(result.failure.value_or(QString())));
        QVERIFY2(matchesLines(result.described(), expected), qPrintable(result.described().join(u'\n')));
    }

    void sourcesKeepEveryField()
    {
        // Two equal search results are sent to show that both are kept, in a list that is not
        // stripped of duplicates.
        FakeWebChatServer server;
        const QJsonObject source{{"title", "제목"}, {"url", "https://a.example/x"}, {"snippet", "요약"}};
        server.setScript(
            WebChatScript()
                .urls({{"referenced_urls", QJsonArray{QJsonObject{{"url", "https://b.example"}}}},
                       {"search_result_urls", QJsonArray{source, source}}})
                .done());
        const StreamResult result = ask(ChatService(server.baseUrl()));
        QCOMPARE(result.items.size(), 1);
        const hl::ChatResponse urls = result.items[0].urlData.value();
        // The title and snippet the service left out become empty strings, and the url is kept.
        QCOMPARE(urls.referencedUrls, QList<hl::UrlInfo>({{"", "https://b.example", ""}}));
        QCOMPARE(urls.searchResultUrls, QList<hl::UrlInfo>({{"제목", "https://a.example/x", "요약"},
                                                            {"제목", "https://a.example/x", "요약"}}));
    }

    void requestCarriesTheQuestionInOrder()
    {
        FakeWebChatServer server;
        server.setScript(WebChatScript().done());
        // The display name alone selects both the provider and the model name: this one becomes
        // "anthropic" and "claude-3-5-haiku-latest".
        ask(ChatService(server.baseUrl()), QStringLiteral("sk-ant"), QStringLiteral("Claude-3.5-haiku"));

        QCOMPARE(server.requests().size(), 1);
        const hl::test::RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/chat"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("text/event-stream"));
        const QJsonObject body = request.json();
        // Comparing JSON objects ignores the order of the keys, so this covers only the content;
        // the loop below checks the order in the raw body.
        QCOMPARE(body, QJsonObject({{"chat_id", "chat-1"},
                                    {"user_id", "user-1"},
                                    {"message", "질문"},
                                    {"provider", "anthropic"},
                                    {"model_name", "claude-3-5-haiku-latest"},
                                    {"api_key", "sk-ant"}}));
        // Starts below any valid position. A key that is missing gives -1, which is not greater
        // than `previous`, so it fails just like one out of order.
        qsizetype previous = -1;
        for (const char *key : {"chat_id", "user_id", "message", "provider", "model_name", "api_key"}) {
            const qsizetype at = request.body.indexOf(QByteArray(key));
            QVERIFY2(at > previous, key);
            previous = at;
        }
    }

    void requestCarriesTheCallersToken_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addRow("given token") << std::optional<QString>(QStringLiteral("jwt-of-user-1"))
                                     << QByteArray("Bearer jwt-of-user-1");
        // Without a backend client in the app there is no session to take one from.
        QTest::addRow("no session") << std::optional<QString>() << QByteArray();
        // An empty token counts as none: the header is left out, not sent as "Bearer " with
        // nothing behind it.
        QTest::addRow("empty token") << std::optional<QString>(QString()) << QByteArray();
    }

    void requestCarriesTheCallersToken()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(QByteArray, authorization);
        FakeWebChatServer server;
        server.setScript(WebChatScript().done());
        const ChatService service(server.baseUrl());
        // Calls the service directly because ask has no parameter for the token.
        hl::test::waitFor(readAll(service.sendMessageStream(
            QStringLiteral("sk-test"), QStringLiteral("chat-1"), QStringLiteral("질문"),
            QStringLiteral("OpenAI-4.1"), QStringLiteral("user-1"), token)));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.lastRequest().header("Authorization"), authorization);
    }

    void nothingIsSentUntilTheStreamIsRead()
    {
        FakeWebChatServer server;
        server.setScript(WebChatScript().text(QStringLiteral("x")));
        const ChatService service(server.baseUrl());
        {
            // The stream is created and dropped without being read. It carries a message of its
            // own, so a request sent for it could be told from the one that ask makes.
            auto unread = service.sendMessageStream("k", "c", "never sent", "OpenAI-4.1", "u");
            Q_UNUSED(unread);
        }
        // Reading a real stream afterwards runs the event loop, which gives a stray request the
        // chance to show up before the count is checked.
        ask(service);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.lastRequest().json().value("message").toString(), QStringLiteral("질문"));
    }

    void streamOutlivesItsService()
    {
        FakeWebChatServer server;
        server.setScript(WebChatScript().text(QStringLiteral("x")).done());
        auto service = std::make_unique<ChatService>(server.baseUrl());
        auto stream = service->sendMessageStream("k", "c", "q", "OpenAI-4.1", "u");
        // Nothing has been sent yet, because a stream starts only when it is read. Whatever the
        // request needs, the address included, must therefore be held by the stream and not
        // reached through the service.
        service.reset();
        const StreamResult result = hl::test::waitFor(readAll(std::move(stream)));
        QCOMPARE(result.described(), QStringList{"text:x"});
    }

    void cancellingClosesTheConnection()
    {
        FakeWebChatServer server;
        // The answer stops at hold() after the first event, so the connection is still open when
        // the reader leaves.
        server.setScript(WebChatScript().text(QStringLiteral("first")).hold().text(QStringLiteral("never")));
        std::optional<QString> first;
        // Kept in a named variable because the coroutine reaches its captures through the lambda
        // object, which has to live until waitFor returns.
        const auto readFirst = [&]() -> QCoro::Task<void> {
            auto stream = ChatService(server.baseUrl()).sendMessageStream("k", "c", "q", "OpenAI-4.1", "u");
            // begin() is what starts the request, and it resumes once the first item is there.
            auto it = co_await stream.begin();
            first = (*it).text;
            // Leaving here drops the stream mid-answer.
        };
        hl::test::waitFor(readFirst());
        QCOMPARE(first, std::optional<QString>(QStringLiteral("first")));
        // The server learns of the closed connection only through the event loop, so this has to
        // be polled.
        QTRY_VERIFY(server.clientDisconnected());
    }

    void failuresEndTheStream_data()
    {
        QTest::addColumn<WebChatScript>("script");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QStringList>("items");
        // The items column holds what arrived before the failure, which is kept and not thrown
        // away.
        QTest::addColumn<QString>("failure"); // "*" at the end: a prefix
        QTest::addColumn<bool>("printed");    // "Error in ChatService: " + failure on the console
        QTest::addColumn<int>("requests");

        QTest::newRow("server error")
            << WebChatScript().refuse(500, "oops") << "k"
            << "OpenAI-4.1" << QStringList() << "Server error: 500 - oops" << true << 1;
        QTest::newRow("server error with Korean body")
            << WebChatScript().refuse(429, "요청이 너무 많습니다") << "k"
            << "OpenAI-4.1" << QStringList() << "Server error: 429 - 요청이 너무 많습니다" << true << 1;
        // Refused before anything is sent, hence 0 requests and nothing on the console. The
        // message names the provider and model, so the display name is resolved before the key is
        // checked.
        QTest::newRow("empty key") << WebChatScript() << ""
                                   << "OpenAI-oss-120B" << QStringList()
                                   << "No API key provided for openRouter / openai/gpt-oss-120b" << false
                                   << 0;
        // Models are looked up by display name, such as "OpenAI-4.1"; the same name without its
        // prefix is not accepted.
        QTest::newRow("unknown model")
            << WebChatScript() << "k"
            << "gpt-4.1" << QStringList() << "Unknown or unsupported model: gpt-4.1" << false << 0;
        // The bytes FF and FE cannot occur in UTF-8. Unlike malformed JSON, which costs one event,
        // they end the whole stream, but the "Hel" sent before them is kept.
        QTest::newRow("bytes that are not UTF-8")
            << WebChatScript()
                   .text(QStringLiteral("Hel"))
                   .pause(50)
                   .raw(QByteArray("data: ") + "\xff\xfe" + "\n\n")
            << "k"
            << "OpenAI-4.1" << QStringList{"text:Hel"} << "The event stream is not valid UTF-8" << true << 1;
    }

    void failuresEndTheStream()
    {
        QFETCH(WebChatScript, script);
        QFETCH(QString, apiKey);
        QFETCH(QString, displayName);
        QFETCH(QStringList, items);
        QFETCH(QString, failure);
        QFETCH(bool, printed);
        QFETCH(int, requests);
        FakeWebChatServer server;
        server.setScript(script);
        // Has to exist before the request is made, or the line printed on failure would be missed.
        hl::test::ConsoleCapture console;
        const StreamResult result = ask(ChatService(server.baseUrl()), apiKey, displayName);

        QCOMPARE(result.described(), items);
        QVERIFY(result.failure);
        QVERIFY2(matchesLines({*result.failure}, {failure}), qPrintable(*result.failure));
        // Built from the failure actually received, so the console must repeat it word for word;
        // rows with `printed` false expect no output whatsoever.
        const QStringList expectedConsole =
            printed ? QStringList{u"Error in ChatService: " + *result.failure} : QStringList();
        QCOMPARE(console.lines(), expectedConsole);
        QCOMPARE(server.requests().size(), requests);
    }

    // The network layer reports a connection closed in the middle of the body either as a failed request
    // or, at times, as the body's end; the second shows as the notice that the answer is not whole. Either
    // way what came is kept and nothing passes for a whole answer.
    void droppedConnectionIsNeverAWholeAnswer()
    {
        FakeWebChatServer server;
        server.setScript(WebChatScript().text(QStringLiteral("Hel")).cutOff());
        hl::test::ConsoleCapture console;
        const StreamResult result = ask(ChatService(server.baseUrl()), QStringLiteral("k"));

        const QStringList items = result.described();
        QVERIFY(!items.isEmpty());
        QCOMPARE(items.first(), QStringLiteral("text:Hel"));
        const QString notice = u"error:" + hl::IncompleteAnswerNotice::text(
                                               hl::llm::IncompleteAnswerException::Reason::StreamEnded);
        // Exactly one of two outcomes is accepted: a failure after the single item, or no failure
        // and the notice as second and last item. "Hel" alone without a failure would pass for a
        // complete answer and is rejected.
        const bool failed = result.failure.has_value() && items.size() == 1;
        const bool toldIncomplete = !result.failure && items == QStringList{items.first(), notice};
        QVERIFY2(failed || toldIncomplete, qPrintable(items.join(u'|')));
        // A dropped connection is not retried: a second request would ask the question again.
        QCOMPARE(server.requests().size(), 1);
    }

    void keyEchoedByTheServiceIsHidden()
    {
        FakeWebChatServer server;
        // The service repeats the key in its error body, and that body is normally made part of
        // the failure text, as "Server error: 500 - oops" shows.
        server.setScript(WebChatScript().refuse(401, "bad key sk-secret-42"));
        hl::test::ConsoleCapture console;
        const StreamResult result = ask(ChatService(server.baseUrl()), QStringLiteral("sk-secret-42"));
        QVERIFY(result.failure);
        QVERIFY(!result.failure->contains(u"sk-secret-42"));
        // The console gets its own check because failures are printed there as well as returned.
        QVERIFY(!console.lines().join(u'\n').contains(u"sk-secret-42"));
    }

    void unsetAddressFailsEveryRequest()
    {
        hl::ProviderContainer providers;
        // Replaces the provider with an empty address, so the result does not depend on the
        // environment the tests run in.
        providers.overrideWith(hl::webChatBaseUrlProvider, [](hl::Ref &) { return QUrl(); });
        hl::test::ConsoleCapture console;
        const StreamResult result = ask(ChatService(providers.read(hl::webChatBaseUrlProvider)));
        QVERIFY(result.failure);
        // The message has to name the variable to set, so that whoever runs the app can tell what
        // is missing.
        QVERIFY2(result.failure->contains(u"HL_WEB_CHAT_BASE_URL"), qPrintable(*result.failure));
        QCOMPARE(console.lines().size(), 1);
    }

    void addressComesFromTheEnvironment()
    {
        qputenv("HL_WEB_CHAT_BASE_URL", "http://chat.example.org");
        const QUrl fromEnvironment = ChatService::configuredBaseUrl();
        // Text that is no web address gives the same empty QUrl as no setting, so it ends in the
        // failure tested above and not in a request to a strange host.
        qputenv("HL_WEB_CHAT_BASE_URL", "not a web address");
        const QUrl fromJunk = ChatService::configuredBaseUrl();
        // Removed before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the variable set for later tests.
        qunsetenv("HL_WEB_CHAT_BASE_URL");
        QCOMPARE(fromEnvironment, QUrl("http://chat.example.org"));
        QCOMPARE(fromJunk, QUrl());
    }
};

HL_REGISTER_TEST(ChatServiceTest);
#include "tst_chat_service.moc"
