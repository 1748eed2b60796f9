/*
 * Runs the chat adapters against scripted fake servers and checks what a caller gets: the pieces
 * in order, the whole answer from a one-shot call, or an error that tells what went wrong. A test
 * builds a rig, gives its server a script, then reads the stream through collectPieces or calls
 * invoke. The script has to be set before the request it answers, and it serves both calls where a
 * test makes two. Pieces that came before a failure stay in the caller's list, so most failure
 * tests check the list and the error together.
 */
#include "chat_rig.h"
#include "llm/incomplete_answer_exception.h"
#include "llm/llm_exception.h"
#include "support/async_wait.h"
#include "support/llm_fakes/chat_script.h"
#include "support/test_registry.h"

#include <QTest>

#include <optional>

// QTest::addColumn accepts only types known to Qt's meta-type system. The macro has to stand
// outside any namespace and before the first use as a column.
Q_DECLARE_METATYPE(hl::test::ChatScript)

using hl::llm::ChatMessage;
using hl::llm::IncompleteAnswerException;
using Reason = hl::llm::IncompleteAnswerException::Reason;
using hl::llm::LlmException;
using hl::test::ChatScript;

namespace {

// Has a system and a human message, so every request made with it has to carry both roles in the
// provider's own format.
const QList<ChatMessage> question{ChatMessage::system(QStringLiteral("Be brief.")),
                                  ChatMessage::human(QStringLiteral("Say hello"))};

// Reads the stream to its failure and hands the error back for inspection. `pieces` holds what
// arrived before it. The error is returned by value, so a caller sees only the LlmException part
// of a more specific type.
LlmException streamFailure(ChatRig &rig, QStringList *pieces)
{
    try {
        hl::test::waitFor(collectPieces(rig.model->stream(question), pieces));
    } catch (const LlmException &error) {
        return error;
    }
    // QFAIL cannot be used here, because it leaves with a plain return and this function has to
    // return a value. The throw keeps the caller from going on without an error to check.
    throw std::runtime_error("the stream did not fail");
}

// The same for a one-shot call, which has no pieces to keep: the caller gets either the whole
// answer or the error.
LlmException invokeFailure(ChatRig &rig)
{
    try {
        hl::test::waitFor(rig.model->invoke(question));
    } catch (const LlmException &error) {
        return error;
    }
    throw std::runtime_error("the call did not fail");
}

} // namespace

// What a caller of any chat adapter sees, against each provider's own wire format.
class ChatModelStreamTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Three rows for each of five providers. The third piece is Korean text with an emoji, so
    // characters of several UTF-8 bytes have to come through unchanged.
    void streamsPiecesInOrder_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<ChatScript>("script");
        QTest::addColumn<QStringList>("expected");
        const QStringList hello{QStringLiteral("Hel"), QStringLiteral("lo, "),
                                QStringLiteral("안녕하세요 🙂")};
        const QList<Provider> providers{Provider::OpenAI, Provider::XAI, Provider::OpenRouter,
                                        Provider::Anthropic, Provider::Gemini};
        for (const Provider provider : providers) {
            const QByteArray name = providerName(provider);
            QTest::addRow("%s plain", name.constData())
                << provider << ChatScript().text(hello[0]).text(hello[1]).text(hello[2]) << hello;
            // Keep-alives and events the client does not know are skipped, as the providers ask.
            QTest::addRow("%s with keep-alives and unknown events", name.constData()) << provider
                                                                                      << ChatScript()
                                                                                             .keepAlive()
                                                                                             .text(hello[0])
                                                                                             .unknownEvent()
                                                                                             .pause(5)
                                                                                             .text(hello[1])
                                                                                             .keepAlive()
                                                                                             .text(hello[2])
                                                                                      << hello;
            // A script without text is a complete answer that happens to be empty: the stream ends
            // without a piece and without an error, and the one-shot content is the empty join.
            QTest::addRow("%s empty answer", name.constData()) << provider << ChatScript() << QStringList();
        }
    }

    void streamsPiecesInOrder()
    {
        QFETCH(Provider, provider);
        QFETCH(ChatScript, script);
        QFETCH(QStringList, expected);
        ChatRig rig = makeRig(provider);
        rig.server->setScript(script);

        QStringList pieces;
        hl::test::waitFor(collectPieces(rig.model->stream(question), &pieces));
        QCOMPARE(pieces, expected);

        // The script is still set, so the same answer now comes in the one-shot form. Its content
        // must equal the pieces joined with nothing between them: "Hel", "lo, " and the third
        // piece.
        const ChatMessage answer = hl::test::waitFor(rig.model->invoke(question));
        QCOMPARE(answer.role(), ChatMessage::Role::AI);
        QCOMPARE(answer.content(), expected.join(QString()));
    }

    // The first piece reaches the caller while the provider still holds back the rest.
    void piecesArriveBeforeTheAnswerEnds_data() { addProviderColumn(); }
    void piecesArriveBeforeTheAnswerEnds()
    {
        QFETCH(Provider, provider);
        ChatRig rig = makeRig(provider);
        rig.server->setScript(
            ChatScript().text(QStringLiteral("first")).hold().text(QStringLiteral("second")));

        // The rest is released only from the first piece's arrival, so a stream that delivered
        // nothing before the answer ended would never finish.
        QStringList pieces;
        // The callback runs inside the read loop, before the next piece is awaited, so releasing
        // the hold there lets the stream go on to "second".
        hl::test::waitFor(collectPieces(rig.model->stream(question), &pieces,
                                        [&](const QString &) { rig.server->releaseHold(); }));
        QCOMPARE(pieces, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    void midStreamErrorSurfacesAfterEarlierPieces_data() { addProviderColumn(); }
    void midStreamErrorSurfacesAfterEarlierPieces()
    {
        QFETCH(Provider, provider);
        ChatRig rig = makeRig(provider);
        rig.server->setScript(ChatScript()
                                  .text(QStringLiteral("Part"))
                                  .error(QStringLiteral("Overloaded right now"))
                                  .text(QStringLiteral("never sent")));

        QStringList pieces;
        const LlmException error = streamFailure(rig, &pieces);
        // The text scripted after the error must not show up, while the piece before it is kept.
        QCOMPARE(pieces, QStringList{QStringLiteral("Part")});
        QCOMPARE(error.providerMessage(), QStringLiteral("Overloaded right now"));
        QVERIFY2(error.message().contains(QStringLiteral("Overloaded right now")),
                 qPrintable(error.message()));
        // The error came inside a stream that had already begun, so there is no refusal status to
        // report and it stays 0. A one-shot call with a scripted error reports 500 instead.
        QCOMPARE(error.status(), 0);
    }

    // A refused request fails with the provider's own words, never with the key in them.
    void refusalSurfacesProviderMessage_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("providerMessage");
        // The message quotes the key and puts a full stop right after it, so removing the key must
        // leave the punctuation: "Incorrect API key provided: [API key]."
        QTest::addRow("OpenAI") << Provider::OpenAI << 401
                                << QStringLiteral("Incorrect API key provided: sk-wrong-key-000.");
        QTest::addRow("xAI") << Provider::XAI << 401
                             << QStringLiteral("Incorrect API key provided: sk-wrong-key-000.");
        QTest::addRow("OpenRouter") << Provider::OpenRouter << 401
                                    << QStringLiteral("Incorrect API key provided: sk-wrong-key-000.");
        QTest::addRow("Anthropic") << Provider::Anthropic << 401 << QStringLiteral("invalid x-api-key");
        // Gemini refuses a bad key with 400 where the other rows have 401. Neither this message
        // nor Anthropic's quotes the key, so both must arrive unaltered.
        QTest::addRow("Gemini") << Provider::Gemini << 400
                                << QStringLiteral("API key not valid. Please pass a valid API key.");
    }

    void refusalSurfacesProviderMessage()
    {
        QFETCH(Provider, provider);
        QFETCH(int, status);
        QFETCH(QString, providerMessage);
        const QString wrongKey = QStringLiteral("sk-wrong-key-000");
        ChatRig rig = makeRig(provider, 0.1, wrongKey);
        // Must follow makeRig, which has just told the server to expect the wrong key. From here
        // on the adapter sends one key and the server wants another.
        rig.server->setExpectedKey(testKey);

        QStringList pieces;
        const LlmException streamed = streamFailure(rig, &pieces);
        const LlmException oneShot = invokeFailure(rig);
        // Streamed and one-shot requests have to report the refusal in the same way, so both
        // errors go through the same checks.
        for (const LlmException &error : {streamed, oneShot}) {
            QCOMPARE(error.status(), status);
            // QString::replace changes the string in place, hence the copy of the fetched message.
            const QString scrubbed = QString(providerMessage).replace(wrongKey, QStringLiteral("[API key]"));
            QCOMPARE(error.providerMessage(), scrubbed);
            QVERIFY2(error.message().contains(scrubbed), qPrintable(error.message()));
            QVERIFY(!error.message().contains(wrongKey));
            // The error also keeps the provider's raw reply, and the key must be gone from those
            // bytes as well as from the readable message.
            QVERIFY(!error.body().contains(wrongKey.toUtf8()));
        }
        // A refusal comes before any text, so the failed stream must not have delivered a piece.
        QVERIFY(pieces.isEmpty());
    }

    void scriptedRefusalKeepsStatus_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<int>("status");
        // One provider for each of the three adapters; xAI and OpenRouter share the OpenAI one.
        for (const Provider provider : {Provider::OpenAI, Provider::Anthropic, Provider::Gemini}) {
            QTest::addRow("%s 429", providerName(provider).constData()) << provider << 429;
            QTest::addRow("%s 500", providerName(provider).constData()) << provider << 500;
        }
    }

    // Here the key is right and the script refuses, so this covers refusals that have nothing to
    // do with the key. The status must be passed on as it came, 429 as 429 and 500 as 500.
    void scriptedRefusalKeepsStatus()
    {
        QFETCH(Provider, provider);
        QFETCH(int, status);
        ChatRig rig = makeRig(provider);
        rig.server->setScript(ChatScript().refuse(status, QStringLiteral("Slow down")));
        QStringList pieces;
        const LlmException error = streamFailure(rig, &pieces);
        QCOMPARE(error.status(), status);
        QCOMPARE(error.providerMessage(), QStringLiteral("Slow down"));
    }

    // Text lost to a broken event would leave a wrong answer looking whole, so the stream fails.
    void brokenJsonFailsTheStream_data() { addProviderColumn(); }
    void brokenJsonFailsTheStream()
    {
        QFETCH(Provider, provider);
        ChatRig rig = makeRig(provider);
        rig.server->setScript(
            ChatScript().text(QStringLiteral("ok")).brokenJson().text(QStringLiteral("after")));
        QStringList pieces;
        const LlmException error = streamFailure(rig, &pieces);
        // "after" is well formed but follows the broken event, so it must not be delivered: the
        // stream ends at the first event it cannot read.
        QCOMPARE(pieces, QStringList{QStringLiteral("ok")});
        QVERIFY2(error.message().contains(QStringLiteral("malformed")), qPrintable(error.message()));
    }

    void cutOffFailsTheStream_data() { addProviderColumn(); }
    void cutOffFailsTheStream()
    {
        QFETCH(Provider, provider);
        ChatRig rig = makeRig(provider);
        // Drops the connection in the middle of the answer, unlike unterminated() further down,
        // where the stream ends but its closing marker is absent.
        rig.server->setScript(ChatScript().text(QStringLiteral("half")).cutOff());
        QStringList pieces;
        const LlmException error = streamFailure(rig, &pieces);
        QCOMPARE(pieces, QStringList{QStringLiteral("half")});
        // The network layer reports a connection dropped right after a whole chunk either as a failed
        // request or as the end of the body, depending on which it reads first; the answer fails either way.
        const bool failedRequest = error.message().contains(QStringLiteral("request failed"));
        const bool endedEarly =
            error.message().contains(QStringLiteral("ended before the answer was complete"));
        QVERIFY2(failedRequest || endedEarly, qPrintable(error.message()));
    }

    // Part of an answer must never pass for the whole: every way a provider says it cut the answer
    // off, and a stream that ends without its provider's end marker, fail after the pieces that came.
    void cutOffAnswersFailAsIncomplete_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<ChatScript>("script");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("providerReason");
        QTest::addColumn<bool>("oneShotToo"); // the one-shot answer carries the same reason

        // Each row copies this script before adding its own ending, so no ending carries over to
        // the next row. The pieces split a word, which shows that they are joined without a
        // separator.
        const ChatScript text = ChatScript().text(QStringLiteral("Hal")).text(QStringLiteral("f an"));
        // Passed as int, so the enum needs no meta-type declaration to be a column.
        const int limit = int(Reason::OutputLimit);
        const int stopped = int(Reason::Stopped);
        const int ended = int(Reason::StreamEnded);
        // The providers name the same event differently: "length", "max_tokens" and "MAX_TOKENS"
        // all have to map to OutputLimit, while a content filter, a refusal, SAFETY and RECITATION
        // map to Stopped.
        QTest::newRow("OpenAI length")
            << Provider::OpenAI << ChatScript(text).finish("length") << limit << "length" << true;
        QTest::newRow("xAI length") << Provider::XAI << ChatScript(text).finish("length") << limit << "length"
                                    << true;
        QTest::newRow("OpenRouter length")
            << Provider::OpenRouter << ChatScript(text).finish("length") << limit << "length" << true;
        QTest::newRow("OpenAI content filter")
            << Provider::OpenAI << ChatScript(text).finish("content_filter") << stopped << "content_filter"
            << true;
        QTest::newRow("Anthropic max_tokens")
            << Provider::Anthropic << ChatScript(text).finish("max_tokens") << limit << "max_tokens" << true;
        QTest::newRow("Anthropic refusal")
            << Provider::Anthropic << ChatScript(text).finish("refusal") << stopped << "refusal" << true;
        QTest::newRow("Gemini MAX_TOKENS")
            << Provider::Gemini << ChatScript(text).finish("MAX_TOKENS") << limit << "MAX_TOKENS" << true;
        QTest::newRow("Gemini SAFETY")
            << Provider::Gemini << ChatScript(text).finish("SAFETY") << stopped << "SAFETY" << true;
        QTest::newRow("Gemini RECITATION")
            << Provider::Gemini << ChatScript(text).finish("RECITATION") << stopped << "RECITATION" << true;
        // No reason was given by the provider here, so the reason text is empty. A one-shot answer
        // has no end marker to lose, hence false in the last column.
        for (const Provider provider :
             {Provider::OpenAI, Provider::XAI, Provider::OpenRouter, Provider::Anthropic, Provider::Gemini})
            QTest::addRow("%s stream without its end marker", providerName(provider).constData())
                << provider << ChatScript(text).unterminated() << ended << QString() << false;
    }

    void cutOffAnswersFailAsIncomplete()
    {
        QFETCH(Provider, provider);
        QFETCH(ChatScript, script);
        QFETCH(int, reason);
        QFETCH(QString, providerReason);
        QFETCH(bool, oneShotToo);
        ChatRig rig = makeRig(provider);
        rig.server->setScript(script);

        QStringList pieces;
        // Keeps the error beyond the catch block, so that it can be checked below. An exception of
        // another type is not caught and ends the test.
        std::optional<IncompleteAnswerException> cutOff;
        try {
            hl::test::waitFor(collectPieces(rig.model->stream(question), &pieces));
        } catch (const IncompleteAnswerException &error) {
            cutOff = error;
        }
        // Has to come before the lines that use cutOff, because it leaves the test when there is
        // no error to look at.
        QVERIFY2(cutOff, "the stream ended as if the answer were whole");
        QCOMPARE(pieces, (QStringList{QStringLiteral("Hal"), QStringLiteral("f an")}));
        QCOMPARE(int(cutOff->reason()), reason);
        QCOMPARE(cutOff->providerReason(), providerReason);
        // The exception carries the text received so far, joined: "Hal" and "f an" make "Half an".
        // A caller can show it without having kept the pieces.
        QCOMPARE(cutOff->partialText(), QStringLiteral("Half an"));
        QVERIFY2(cutOff->message().contains(providerReason), qPrintable(cutOff->message()));

        if (!oneShotToo)
            return;
        // A one-shot reply arrives in one go and could easily be returned as it is, so its finish
        // reason must be checked as strictly as the stream's.
        try {
            hl::test::waitFor(rig.model->invoke(question));
            QFAIL("the one-shot answer was taken as whole");
        } catch (const IncompleteAnswerException &error) {
            QCOMPARE(int(error.reason()), reason);
            QCOMPARE(error.partialText(), QStringLiteral("Half an"));
        }
    }

    // The reasons a provider gives for an answer it finished keep it whole.
    void finishedAnswersStayWhole_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QString>("providerReason");
        // Counterpart of the table above: these reasons must not raise IncompleteAnswerException.
        // Anthropic has two of them, since reaching a stop sequence is also a regular end.
        QTest::newRow("OpenAI stop") << Provider::OpenAI << "stop";
        QTest::newRow("Anthropic end_turn") << Provider::Anthropic << "end_turn";
        QTest::newRow("Anthropic stop_sequence") << Provider::Anthropic << "stop_sequence";
        QTest::newRow("Gemini STOP") << Provider::Gemini << "STOP";
    }

    void finishedAnswersStayWhole()
    {
        QFETCH(Provider, provider);
        QFETCH(QString, providerReason);
        ChatRig rig = makeRig(provider);
        // Sets the finish reason explicitly, where the other complete scripts leave the ending to
        // the fake server.
        rig.server->setScript(ChatScript().text(QStringLiteral("Whole")).finish(providerReason));
        QStringList pieces;
        hl::test::waitFor(collectPieces(rig.model->stream(question), &pieces));
        QCOMPARE(pieces, QStringList{QStringLiteral("Whole")});
        QCOMPARE(hl::test::waitFor(rig.model->invoke(question)).content(), QStringLiteral("Whole"));
    }

    void oneShotScriptErrorFails_data() { addProviderColumn(); }
    void oneShotScriptErrorFails()
    {
        QFETCH(Provider, provider);
        ChatRig rig = makeRig(provider);
        rig.server->setScript(
            ChatScript().text(QStringLiteral("x")).error(QStringLiteral("Internal failure")));
        const LlmException error = invokeFailure(rig);
        // Without a stream the scripted error becomes the reply's own status. The text scripted
        // before it is not handed over, since the call throws instead of returning a message.
        QCOMPARE(error.status(), 500);
        QCOMPARE(error.providerMessage(), QStringLiteral("Internal failure"));
    }

    // Leaving the loop early hangs up on the provider instead of reading the rest of the answer.
    void stoppingTheIterationAbortsTheRequest_data() { addProviderColumn(); }
    void stoppingTheIterationAbortsTheRequest()
    {
        QFETCH(Provider, provider);
        ChatRig rig = makeRig(provider);
        // The hold is never released in this test, so "two" cannot arrive and the answer cannot
        // end by itself. A disconnect can then only come from the reader giving up.
        rig.server->setScript(ChatScript().text(QStringLiteral("one")).hold().text(QStringLiteral("two")));
        QStringList pieces;
        // Stops after one piece. collectPieces owns the stream, so its end also destroys the
        // generator, and that has to close the connection.
        hl::test::waitFor(collectPieces(rig.model->stream(question), &pieces, {}, 1));
        QCOMPARE(pieces, QStringList{QStringLiteral("one")});
        // The server may notice the closed connection only a little later, so the condition is
        // polled instead of checked once.
        QTRY_VERIFY(rig.server->clientDisconnected());
    }

    // A stream nobody reads sends nothing.
    void unreadStreamSendsNothing()
    {
        ChatRig rig = makeRig(Provider::OpenAI);
        rig.server->setScript(ChatScript().text(QStringLiteral("answer")));
        {
            // Created and destroyed without being read. The block ends its life before the next
            // request is made, so anything it had sent would be counted below.
            QCoro::AsyncGenerator<QString> unread = rig.model->stream(question);
        }
        QCOMPARE(hl::test::waitFor(rig.model->invoke(question)).content(), QStringLiteral("answer"));
        // The single request has to be the one-shot call's, and the next line confirms it: its
        // body has no "stream" entry.
        QCOMPARE(rig.server->requests().size(), 1);
        QVERIFY(!rig.server->lastRequest().json().contains(QStringLiteral("stream")));
    }

    // A screen may replace its model while an answer is still streaming.
    void streamOutlivesItsModel_data() { addProviderColumn(); }
    void streamOutlivesItsModel()
    {
        QFETCH(Provider, provider);
        ChatRig rig = makeRig(provider);
        rig.server->setScript(ChatScript().text(QStringLiteral("still ")).text(QStringLiteral("here")));
        QCoro::AsyncGenerator<QString> stream = rig.model->stream(question);
        // Nothing has been read yet, so the request is still to be made when the model goes. The
        // stream must therefore hold its own copies of the key, options and address instead of
        // reaching back into the model.
        rig.model.reset();
        QStringList pieces;
        // An AsyncGenerator can be moved but not copied, so ownership passes to collectPieces
        // here.
        hl::test::waitFor(collectPieces(std::move(stream), &pieces));
        QCOMPARE(pieces, (QStringList{QStringLiteral("still "), QStringLiteral("here")}));
    }

private:
    // Stands outside the slots section, so Qt Test does not run it as a test. The column has to be
    // added before the rows, which fill it.
    static void addProviderColumn()
    {
        QTest::addColumn<Provider>("provider");
        addProviderRows();
    }
};

HL_REGISTER_TEST(ChatModelStreamTest);
#include "tst_chat_model_stream.moc"
