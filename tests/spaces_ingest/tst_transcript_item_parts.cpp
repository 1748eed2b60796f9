// The parts of a transcript item: which addresses count as videos, how times are written, how an
// answer of the transcript service is read, and the client's time limit against a silent service.
#include "base/error/app_exception.h"
#include "features/spaces/models/youtube_transcript_response.h"
#include "features/spaces/services/youtube_links.h"
#include "features/spaces/services/youtube_transcript_client.h"
#include "features/spaces/view_models/file_size_text.h"
#include "support/async_wait.h"
#include "support/llm_fakes/fake_http_server.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

// Each group but the last is a table: the _data slot fills the rows and the slot of the same name
// runs once per row. The first groups call plain functions, while the last two tests put the real
// client in front of a fake HTTP server.
class TranscriptItemPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void videoAddresses_data();
    void videoAddresses();
    void durations_data();
    void durations();
    void fileSizes_data();
    void fileSizes();
    void readsAnswers_data();
    void readsAnswers();
    void refusalsAndServerErrors_data();
    void refusalsAndServerErrors();
    void aSilentServiceEndsAtTheTimeLimit();
};

void TranscriptItemPartsTest::videoAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("videoId");

    QTest::newRow("watch page") << QStringLiteral("https://www.youtube.com/watch?v=abcDEF12345") << true
                                << QStringLiteral("abcDEF12345");
    // Covers several allowances at once: no scheme, an underscore and a hyphen inside the id, and
    // a query after it that must not become part of the id.
    QTest::newRow("short link without scheme")
        << QStringLiteral("youtu.be/abc_DEF-234?t=3") << true << QStringLiteral("abc_DEF-234");
    QTest::newRow("embed, upper case host")
        << QStringLiteral("HTTP://YOUTUBE.COM/embed/abcDEF12345") << true << QStringLiteral("abcDEF12345");
    // One character short: the accepted ids in this table have eleven, this one ten, so the
    // address is refused although its host is right.
    QTest::newRow("ten characters") << QStringLiteral("https://youtu.be/abcDEF1234") << false << QString();
    QTest::newRow("another host") << QStringLiteral("https://example.com/watch?v=abcDEF12345") << false
                                  << QString();
    QTest::newRow("empty") << QString() << false << QString();
}

void TranscriptItemPartsTest::videoAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QFETCH(QString, videoId);
    QCOMPARE(hl::youtube_links::isValidYouTubeUrl(url), valid);
    // An address without an id gives an empty optional, which value_or turns into the empty string
    // that the refused rows expect. Both functions are checked on every row, so they cannot
    // disagree about the same address.
    QCOMPARE(hl::youtube_links::videoIdOf(url).value_or(QString()), videoId);
}

// Times are written as minutes and seconds, at least two digits each, with no hours field.
void TranscriptItemPartsTest::durations_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << QStringLiteral("00:00");
    // The fraction is cut, not rounded: rounding 59.9 would give 01:00.
    QTest::newRow("under a minute") << 59.9 << QStringLiteral("00:59");
    QTest::newRow("a chunk start") << 61.5 << QStringLiteral("01:01");
    // 3725 seconds are 62 * 60 + 5, so the minutes run on past 59 instead of turning into an hour.
    QTest::newRow("past an hour stays minutes") << 3725.0 << QStringLiteral("62:05");
    QTest::newRow("three minute digits") << 6000.0 << QStringLiteral("100:00");
}

void TranscriptItemPartsTest::durations()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(hl::youtube_links::formatDuration(seconds), text);
}

// Units step by 1024 and, from kilobytes up, carry one decimal; plain bytes carry none. 1023 is
// the last value written in bytes, and 1536 / 1024 gives the 1.5 KB row.
void TranscriptItemPartsTest::fileSizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("bytes") << qint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("one kilobyte") << qint64(1024) << QStringLiteral("1.0 KB");
    QTest::newRow("a kilobyte and a half") << qint64(1536) << QStringLiteral("1.5 KB");
    QTest::newRow("one megabyte") << qint64(1048576) << QStringLiteral("1.0 MB");
    QTest::newRow("one gigabyte") << qint64(1073741824) << QStringLiteral("1.0 GB");
}

void TranscriptItemPartsTest::fileSizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(hl::_formatFileSize(bytes), text);
}

// An empty error column means that the answer must be read without an exception. The other rows
// give the exact message, which names the offending key and the type expected there.
void TranscriptItemPartsTest::readsAnswers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("complete")
        << QByteArray(
               R"({"video_id":"v","chunk_count":1,"chunks":[{"text":"a","start_time":1,"word_count":1}]})")
        << QString();
    // Absent keys are not errors, only keys of the wrong type are. The rows below therefore hold
    // nothing but the bad key.
    QTest::newRow("missing keys take empty values") << QByteArray("{}") << QString();
    // JSON has a single number type, so 1.5 passes as a number and has to be refused by a separate
    // test for whole numbers.
    QTest::newRow("a chunk count that is no integer")
        << QByteArray(R"({"chunk_count":1.5})") << QStringLiteral("chunk_count: integer expected");
    QTest::newRow("a chunk text that is no text")
        << QByteArray(R"({"chunks":[{"text":3}]})") << QStringLiteral("text: text expected");
    QTest::newRow("a strategy that is no text")
        << QByteArray(R"({"chunking_strategy":[]})") << QStringLiteral("chunking_strategy: text expected");
}

void TranscriptItemPartsTest::readsAnswers()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    try {
        const hl::YouTubeTranscriptResponse response =
            hl::YouTubeTranscriptResponse::fromJson(QJsonDocument::fromJson(json).object());
        // Reached only when nothing was thrown, so a row that expects an error fails here. In the
        // other direction, a message raised for a good row fails against the empty text in the
        // handler.
        QVERIFY2(error.isEmpty(), "no error was raised");
        // For the empty object the lookup yields an undefined value, whose toString() is empty, so
        // the same line also checks the default of a missing id.
        QCOMPARE(response.videoId, QJsonDocument::fromJson(json)[u"video_id"].toString());
    } catch (const hl::AppException &raised) {
        QCOMPARE(raised.message(), error);
    }
}

void TranscriptItemPartsTest::refusalsAndServerErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");

    QTest::newRow("refused with a reason")
        << 200 << QByteArray(R"({"success":false,"error":"자막 없음"})") << QStringLiteral("자막 없음");
    // The value "yes" is text and not the boolean true, so it counts as a refusal. With no error
    // key to quote, the general message is used.
    QTest::newRow("refused without one")
        << 200 << QByteArray(R"({"success":"yes"})") << QStringLiteral("알 수 없는 오류가 발생했습니다.");
    // With an error status the message carries the code and the detail from the body. In the next
    // row the body is not JSON, so the standard phrase for 502 takes its place.
    QTest::newRow("server error with detail")
        << 404 << QByteArray(R"({"detail":"No captions"})") << QStringLiteral("서버 오류 (404): No captions");
    QTest::newRow("server error without")
        << 502 << QByteArray("oops") << QStringLiteral("서버 오류 (502): Bad Gateway");
}

void TranscriptItemPartsTest::refusalsAndServerErrors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    // The handler holds status and body by reference. Both are declared earlier in this function
    // and so outlive the server.
    hl::test::FakeHttpServer service([&](const hl::test::RecordedRequest &, QTcpSocket *socket) {
        hl::test::FakeHttpServer::respond(socket, status, "application/json", body);
    });
    const hl::YouTubeTranscriptClient client(service.url());
    // Stays in place if the call returns normally, so a missing exception shows up as a readable
    // mismatch instead of passing unnoticed.
    QString raisedText = QStringLiteral("<nothing raised>");
    try {
        // The second argument is left empty, yet the body checked below lists ko and en: those are
        // the languages sent when the caller names none. waitFor runs the task to its end and lets
        // its exception out to the handler.
        hl::test::waitFor(client.fetchChunked(QStringLiteral("https://youtu.be/abcDEF12345"), {},
                                              QStringLiteral("user-token")));
    } catch (const hl::AppException &raised) {
        raisedText = raised.message();
    }
    QCOMPARE(raisedText, error);
    // The body as the service documents it: its keys in this order, the numbers as integers.
    QCOMPARE(
        service.requests().first().body,
        QByteArray(R"({"url":"https://youtu.be/abcDEF12345","languages":["ko","en"],"chunk_duration":45,)"
                   R"("max_chunk_chars":1200,"min_chunk_chars":200})"));
    // The request is inspected after the failure, so these checks hold for refused and failed
    // calls alike.
    QCOMPARE(service.requests().first().path, QStringLiteral("/transcript/chunked"));
    // As the signed-in user: the service serves nobody else.
    QCOMPARE(service.requests().first().header("Authorization"), QByteArray("Bearer user-token"));
}

void TranscriptItemPartsTest::aSilentServiceEndsAtTheTimeLimit()
{
    // The handler takes the request and never answers, so only the client's own limit of 300 ms
    // can end the wait.
    hl::test::FakeHttpServer silent([](const hl::test::RecordedRequest &, QTcpSocket *) {});
    const hl::YouTubeTranscriptClient client(silent.url(), 300ms);
    // Any exception derived from std::exception is accepted; the test fixes that the call ends
    // with an error, not which one.
    QVERIFY_THROWS_EXCEPTION(
        std::exception, hl::test::waitFor(client.fetchChunked(QStringLiteral("https://youtu.be/abcDEF12345"),
                                                              {}, QStringLiteral("user-token"))));
    // The request did reach the server, so the error was not a failed connection, and the client
    // did not send it again after the limit passed.
    QCOMPARE(silent.requests().size(), 1);
}

HL_REGISTER_TEST(TranscriptItemPartsTest);

#include "tst_transcript_item_parts.moc"
