// The local backend's transcript service: captions fetched by the caption script (a real Node child
// process) from a loopback fake of the video site, cut into timed chunks; refusals; the time limit;
// fetches that wait on the source while the rest of the backend answers.
#include "support/backend/local_backend.h"
#include "support/caption_fake/fake_caption_source.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using hl::test::FakeCaptionSource;
using hl::test::LocalBackend;

namespace {

// Long enough for Node to start on a busy machine.
constexpr const char *timeLimitMs = "20000";
// The silent source's test waits the limit out, so it runs under a short one of its own.
constexpr const char *silentTimeLimitMs = "3000";

// The service's own bounds: caption children running at once, and requests waiting for a turn.
constexpr int fetchesAtOnce = 4;
// Both bounds repeat what the service enforces and must change along with it. Together they leave
// room for 4 + 16 = 20 requests; aFullLineIsRefusedAtOnce sends 21 and expects exactly one
// refusal.
constexpr int fetchesWaiting = 16;

// A signed-in user's token: the service checks it as the project's, and asks nothing else of it.
QString userToken()
{
    // Minted afresh on each call, and no user is created for the id, so the tests here need no
    // sign-up before they ask.
    return LocalBackend::instance().mintToken(QStringLiteral("00000000-0000-4000-8000-0000000ca11e"));
}

// Posts the body as the signed-in user, with any further headers after the content type.
// onlySignedInCallersAreServed hands in an Authorization header of its own and expects a 401, so
// such a header has to take the place of the good token passed here.
hl::test::HttpReply ask(const QJsonObject &body, const LocalBackend::Headers &headers = {})
{
    LocalBackend::Headers all{{"Content-Type", "application/json"}};
    all.append(headers);
    return LocalBackend::instance().request("POST", QStringLiteral("/transcript-service/transcript/chunked"),
                                            QJsonDocument(body).toJson(QJsonDocument::Compact), userToken(),
                                            all);
}

// The order of the languages is the order of preference: Korean, then English. With the defaults a
// chunk aims at 45 seconds and holds 200 to 1200 characters; only the chunking rows set other
// bounds.
QJsonObject requestFor(const QString &url, int chunkDuration = 45, int maxChars = 1200, int minChars = 200)
{
    return {{QStringLiteral("url"), url},
            {QStringLiteral("languages"), QJsonArray{QStringLiteral("ko"), QStringLiteral("en")}},
            {QStringLiteral("chunk_duration"), chunkDuration},
            {QStringLiteral("max_chunk_chars"), maxChars},
            {QStringLiteral("min_chunk_chars"), minChars}};
}

using Lines = QList<FakeCaptionSource::Line>;

// The caption script's time limit, as the backend's children see it from its next start on.
void restartWithTimeLimit(const char *limitMs)
{
    // A process gets its environment when it starts, so the variable has to be set before the
    // restart: a backend already running would go on with the old limit. The value stays in force
    // until the next call.
    qputenv("HL_TRANSCRIPT_TIME_LIMIT_MS", limitMs);
    LocalBackend::instance().restart();
}

// A transcript request in flight on a connection of its own, answered whenever the service answers.
class PendingTranscript
{
public:
    // Sends the request and returns without waiting; the reply moves on only while the event loop
    // runs, as it does inside the QTRY macros.
    explicit PendingTranscript(const QString &url)
    {
        QNetworkRequest request(QUrl(LocalBackend::instance().url().toString() +
                                     QStringLiteral("/transcript-service/transcript/chunked")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + userToken().toUtf8());
        // Zero turns the transfer timeout off. A held request gets no bytes until the source is
        // released, and the client must not give up on it before then.
        request.setTransferTimeout(0);
        m_reply = m_network.post(request, QJsonDocument(requestFor(url)).toJson(QJsonDocument::Compact));
    }

    bool isFinished() const { return m_reply->isFinished(); }
    // Zero as long as no status line has arrived, and also when the connection failed, so neither
    // can be taken for an HTTP answer.
    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

private:
    // One manager for each request. A manager opens at most six HTTP/1.1 connections to a host and
    // queues the rest on the client's side, so with a shared one the service would never see 21
    // requests at once.
    QNetworkAccessManager m_network;
    // Owned by the manager above, which deletes it when this object goes.
    QNetworkReply *m_reply;
};

using Pending = std::vector<std::unique_ptr<PendingTranscript>>;

// Looks at finished requests only, so one whose headers are in but whose body is still coming does
// not count yet.
int countWithStatus(const Pending &pending, int status)
{
    return int(std::count_if(pending.begin(), pending.end(), [status](const auto &request) {
        return request->isFinished() && request->status() == status;
    }));
}

// Counts how often the source was asked for these videos. A held video is asked for once per
// fetch, so while the source holds, the sum is the number of fetches running. The tests compare it
// with absolute figures, so each needs ids that no other test uses.
int lookupsOf(const QStringList &videoIds)
{
    int lookups = 0;
    for (const QString &id : videoIds)
        lookups += FakeCaptionSource::shared().lookups(id);
    return lookups;
}

// Held videos, one request for each, sent at once.
Pending askForHeldVideos(const QStringList &videoIds)
{
    Pending pending;
    for (const QString &id : videoIds) {
        // Marked as held before its request goes out; the other way round, a quick fetch could ask
        // for a video the source does not know yet.
        FakeCaptionSource::shared().setHeld(id, {.title = QStringLiteral("t"),
                                                 .author = QStringLiteral("a"),
                                                 .language = QStringLiteral("ko"),
                                                 .lines = {{0, 1, QStringLiteral("x")}}});
        // The manager inside can be neither copied nor moved, so the vector keeps pointers.
        pending.push_back(std::make_unique<PendingTranscript>(u"https://youtu.be/" + id));
    }
    return pending;
}

// Video ids of eleven characters: a five-letter prefix and a number.
QStringList heldVideoIds(const QString &prefix, int count)
{
    // The prefix must have exactly five letters: "waits" gives waits_00000, which is 5 + 1 + 5 =
    // 11 characters. An id of another length is refused with 400 and never reaches the source.
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(prefix + QStringLiteral("_%1").arg(i, 5, 10, QLatin1Char('0')));
    return ids;
}

// "text@start-end" per chunk.
QStringList chunkSummary(const QJsonObject &answer)
{
    QStringList summary;
    for (const QJsonValue &value : answer.value(u"chunks").toArray()) {
        const QJsonObject chunk = value.toObject();
        // Whole numbers print without decimals, so 20.0 reads "20". The text goes in first and the
        // later arg calls search the result again, so caption lines used in the rows must not
        // contain markers such as %2.
        summary.append(QStringLiteral("%1@%2-%3")
                           .arg(chunk.value(u"text").toString())
                           .arg(chunk.value(u"start_time").toDouble())
                           .arg(chunk.value(u"end_time").toDouble()));
    }
    return summary;
}

} // namespace

// The slots share one backend and one fake source and run in the order declared. A test that
// changes the backend's time limit has to put it back, and one that holds videos has to release
// them, before the next test can count on a free line.
class TranscriptServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void answersTheChunkedTranscript();
    void chunking_data();
    void chunking();
    void takesTheFirstLanguageTheVideoHas_data();
    void takesTheFirstLanguageTheVideoHas();
    void refusals_data();
    void refusals();
    void onlySignedInCallersAreServed_data();
    void onlySignedInCallersAreServed();
    void aSilentSourceEndsAtTheTimeLimit();
    void waitingFetchesLeaveTheBackendAnswering();
    void aFullLineIsRefusedAtOnce();
};

void TranscriptServiceTest::initTestCase()
{
    // The fake comes up before the restart below, so the backend starts again with the source
    // already in place.
    FakeCaptionSource::shared();
    // Another test may have started the backend before these variables were set: its caption
    // script children must see them.
    restartWithTimeLimit(timeLimitMs);
}

void TranscriptServiceTest::init()
{
    // Qt Test calls this before every data row, not just once per test, so rows can use the same
    // id again: refusal0001 is an unknown video in one row and a failing one in the next.
    FakeCaptionSource::shared().clear();
}

void TranscriptServiceTest::answersTheChunkedTranscript()
{
    // A line is its start, its length in seconds and its text. The second begins at 2 and lasts 3,
    // which gives the total of 5.
    FakeCaptionSource::shared().setVideo(
        QStringLiteral("abcDEF12345"),
        {.title = QStringLiteral("강의 1"),
         .author = QStringLiteral("교수"),
         .language = QStringLiteral("ko"),
         .lines = {{0, 2, QStringLiteral("안녕하세요")}, {2, 3, QStringLiteral("오늘은")}}});
    // The query string is there on purpose: it must not end up in the video id, yet original_url
    // has to return the address exactly as it was sent.
    const QString url = QStringLiteral("https://youtu.be/abcDEF12345?si=x");
    const hl::test::HttpReply reply = ask(requestFor(url));
    QCOMPARE(reply.status, 200);
    const QJsonObject answer = reply.json().object();
    QCOMPARE(answer.value(u"success").toBool(), true);
    QCOMPARE(answer.value(u"video_id").toString(), QStringLiteral("abcDEF12345"));
    QCOMPARE(answer.value(u"original_url").toString(), url);
    QCOMPARE(answer.value(u"title").toString(), QStringLiteral("강의 1"));
    QCOMPARE(answer.value(u"author").toString(), QStringLiteral("교수"));
    QCOMPARE(answer.value(u"language").toString(), QStringLiteral("ko"));
    QCOMPARE(answer.value(u"total_duration").toDouble(), 5.0);
    // Nine characters in five seconds are below both the smallest size and the chunk duration, yet
    // the text is not dropped: what is left at the end becomes a chunk.
    QCOMPARE(answer.value(u"chunk_count").toInt(), 1);
    const QJsonObject chunk = answer.value(u"chunks").toArray().first().toObject();
    QCOMPARE(chunk.value(u"text").toString(), QStringLiteral("안녕하세요 오늘은"));
    QCOMPARE(chunk.value(u"word_count").toInt(), 2);
    // Counts characters, not bytes: 5 + 1 for the joining space + 3 = 9, where UTF-8 would take
    // 25.
    QCOMPARE(chunk.value(u"char_count").toInt(), 9);
    // Built anew from the id and the chunk's start, not from the address sent, so the link opens
    // the video where the chunk begins.
    QCOMPARE(chunk.value(u"youtube_url").toString(),
             QStringLiteral("https://www.youtube.com/watch?v=abcDEF12345&t=0s"));
}

void TranscriptServiceTest::chunking_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("chunkDuration");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<int>("minChars");
    QTest::addColumn<QStringList>("chunks");

    // Each line is 4 characters and 10 seconds long, so two joined by a space make 9 characters in
    // 20 seconds. The rows below choose their bounds around these figures.
    const Lines everyTenSeconds{{0, 10, QStringLiteral("aaaa")},
                                {10, 10, QStringLiteral("bbbb")},
                                {20, 10, QStringLiteral("cccc")},
                                {30, 10, QStringLiteral("dddd")}};
    // The second line brings the chunk to exactly 20 seconds, and that is enough to close it. With
    // a smallest size of 0 and a largest of 1000, size plays no part.
    QTest::newRow("closed when the duration is reached")
        << everyTenSeconds << 20 << 1000 << 0
        << QStringList{QStringLiteral("aaaa bbbb@0-20"), QStringLiteral("cccc dddd@20-40")};
    // At 20 seconds there are only 9 of the 12 characters required, so the chunk goes on. Whether
    // or not it closes at 14 characters with cccc, dddd has only 4 of its own and ends up in it
    // too.
    QTest::newRow("kept open below the smallest size")
        << everyTenSeconds << 20 << 1000 << 12 << QStringList{QStringLiteral("aaaa bbbb cccc dddd@0-40")};
    // The largest size is inclusive and counts the joining space: "aaaa bbbb" has exactly 9
    // characters and stands, while a third line would make 14. The duration of 1000 is never
    // reached.
    QTest::newRow("closed before the largest size")
        << everyTenSeconds << 1000 << 9 << 0
        << QStringList{QStringLiteral("aaaa bbbb@0-20"), QStringLiteral("cccc dddd@20-40")};
    // The first two lines each fill 30 seconds with more than 10 characters and close. "end" has
    // only 3, so it goes to the chunk before, whose end moves to 60 + 2 = 62.
    QTest::newRow("a short last chunk joins the one before")
        << Lines{{0, 30, QStringLiteral("long enough text")},
                 {30, 30, QStringLiteral("more text here")},
                 {60, 2, QStringLiteral("end")}}
        << 30 << 1000 << 10
        << QStringList{QStringLiteral("long enough text@0-30"), QStringLiteral("more text here end@30-62")};
    // The first line has 10 characters where 4 are allowed. A line is never split, so it makes a
    // chunk of its own, and the smallest size of 0 lets "ab" stand alone.
    QTest::newRow("an overlong line stays whole")
        << Lines{{0, 5, QStringLiteral("0123456789")}, {5, 5, QStringLiteral("ab")}} << 1000 << 4 << 0
        << QStringList{QStringLiteral("0123456789@0-5"), QStringLiteral("ab@5-10")};
}

void TranscriptServiceTest::chunking()
{
    QFETCH(Lines, lines);
    QFETCH(int, chunkDuration);
    QFETCH(int, maxChars);
    QFETCH(int, minChars);
    QFETCH(QStringList, chunks);
    FakeCaptionSource::shared().setVideo(QStringLiteral("chunking_01"), {.title = QStringLiteral("t"),
                                                                         .author = QStringLiteral("a"),
                                                                         .language = QStringLiteral("en"),
                                                                         .lines = lines});
    // Uses the long form of the address, where the other tests that reach the source use youtu.be,
    // so both forms are covered.
    const hl::test::HttpReply reply = ask(requestFor(
        QStringLiteral("https://www.youtube.com/watch?v=chunking_01"), chunkDuration, maxChars, minChars));
    QCOMPARE(reply.status, 200);
    QCOMPARE(chunkSummary(reply.json().object()), chunks);
    // The count is a field of its own in the answer and could differ from the array, so it is
    // checked apart from it.
    QCOMPARE(reply.json().object().value(u"chunk_count").toInt(), chunks.size());
}

void TranscriptServiceTest::takesTheFirstLanguageTheVideoHas_data()
{
    QTest::addColumn<QString>("videoLanguage");
    QTest::addColumn<int>("status");

    // The video has captions in one language only, and the request asks for ko, then en. The
    // second row passes only if the service moves on to the next choice, and ja must not be served
    // in place of either.
    QTest::newRow("the first asked for") << QStringLiteral("ko") << 200;
    QTest::newRow("the second asked for") << QStringLiteral("en") << 200;
    QTest::newRow("none asked for") << QStringLiteral("ja") << 404;
}

void TranscriptServiceTest::takesTheFirstLanguageTheVideoHas()
{
    QFETCH(QString, videoLanguage);
    QFETCH(int, status);
    FakeCaptionSource::shared().setVideo(QStringLiteral("language_01"),
                                         {.title = QStringLiteral("t"),
                                          .author = QStringLiteral("a"),
                                          .language = videoLanguage,
                                          .lines = {{0, 1, QStringLiteral("x")}}});
    const hl::test::HttpReply reply = ask(requestFor(QStringLiteral("https://youtu.be/language_01")));
    QCOMPARE(reply.status, status);
    if (status == 200)
        QCOMPARE(reply.json().object().value(u"language").toString(), videoLanguage);
    else
        QVERIFY(!reply.json().object().value(u"detail").toString().isEmpty());
}

void TranscriptServiceTest::refusals_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("lookups");

    // The id in this address has the right length, so it is the host that gets it refused. Both
    // 400 rows expect no lookup: the address is judged before the source is asked.
    QTest::newRow("no video address")
        << QStringLiteral("https://example.com/watch?v=refusal0001") << false << 400 << 0;
    QTest::newRow("a short id") << QStringLiteral("https://youtu.be/short") << false << 400 << 0;
    // No video is set up under this id, so the source is asked and has nothing to give. That is
    // answered with 502, just like a source that fails; 404 is for a video without the languages
    // asked for.
    QTest::newRow("an unknown video") << QStringLiteral("https://youtu.be/refusal0001") << false << 502 << 1;
    QTest::newRow("the source fails") << QStringLiteral("https://youtu.be/refusal0001") << true << 502 << 1;
}

void TranscriptServiceTest::refusals()
{
    QFETCH(QString, url);
    QFETCH(bool, failing);
    QFETCH(int, status);
    QFETCH(int, lookups);
    if (failing)
        FakeCaptionSource::shared().setFailing(QStringLiteral("refusal0001"));
    // The tests look at the growth from here on, so lookups made by earlier rows do not matter.
    const int before = FakeCaptionSource::shared().lookups(QStringLiteral("refusal0001"));
    const hl::test::HttpReply reply = ask(requestFor(url));
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.json().object().value(u"detail").toString().isEmpty());
    // A missing field counts as false as well; only an answer that claims success fails here.
    QCOMPARE(reply.json().object().value(u"success").toBool(false), false);
    // At least that many, since a failed fetch may ask more than once. Where none is expected, the
    // check below is exact.
    QVERIFY(FakeCaptionSource::shared().lookups(QStringLiteral("refusal0001")) - before >= lookups);
    if (lookups == 0)
        QCOMPARE(FakeCaptionSource::shared().lookups(QStringLiteral("refusal0001")), before);
}

void TranscriptServiceTest::onlySignedInCallersAreServed_data()
{
    QTest::addColumn<QByteArray>("authorization"); // empty: none sent

    LocalBackend &backend = LocalBackend::instance();
    // The same id that userToken uses and that is served everywhere else, so these rows fail on
    // the token's state and not on whom it names.
    const QString someone = QStringLiteral("00000000-0000-4000-8000-0000000ca11e");
    QTest::newRow("no token") << QByteArray();
    QTest::newRow("the public key") << "Bearer " + backend.anonKey().toUtf8();
    QTest::newRow("expired") << "Bearer " + backend.mintToken(someone, {}, -60).toUtf8();
    // The last three characters are replaced, so the token keeps its length and contents but its
    // signature no longer fits.
    QTest::newRow("forged") << "Bearer " + backend.mintToken(someone).chopped(3).toUtf8() + "abc";
    QTest::newRow("not a token") << QByteArray("Bearer garbage");
}

// Anybody else would make this host fetch whatever video they name.
void TranscriptServiceTest::onlySignedInCallersAreServed()
{
    QFETCH(QByteArray, authorization);
    FakeCaptionSource::shared().setVideo(QStringLiteral("signedin001"),
                                         {.title = QStringLiteral("t"),
                                          .author = QStringLiteral("a"),
                                          .language = QStringLiteral("ko"),
                                          .lines = {{0, 1, QStringLiteral("x")}}});
    const int before = FakeCaptionSource::shared().lookups(QStringLiteral("signedin001"));
    const hl::test::HttpReply refused =
        ask(requestFor(QStringLiteral("https://youtu.be/signedin001")), {{"Authorization", authorization}});
    QCOMPARE(refused.status, 401);
    QCOMPARE(refused.json().object().value(u"detail").toString(), QStringLiteral("Sign in first"));
    // The status alone would not show whether the captions were fetched first and refused
    // afterwards; the unchanged count shows that the source was never asked.
    QCOMPARE(FakeCaptionSource::shared().lookups(QStringLiteral("signedin001")), before);

    // The same request without the header has to succeed, which proves that the video was there to
    // be served and that the header alone caused the refusal.
    const hl::test::HttpReply served = ask(requestFor(QStringLiteral("https://youtu.be/signedin001")));
    QCOMPARE(served.status, 200);
}

void TranscriptServiceTest::aSilentSourceEndsAtTheTimeLimit()
{
    restartWithTimeLimit(silentTimeLimitMs);
    FakeCaptionSource::shared().setSilent(QStringLiteral("silent_0001"));
    const hl::test::HttpReply reply = ask(requestFor(QStringLiteral("https://youtu.be/silent_0001")));
    // Put back before the first comparison: a failing QCOMPARE returns at once, and every later
    // test would then run under the limit of 3 seconds.
    restartWithTimeLimit(timeLimitMs);
    QCOMPARE(reply.status, 504);
    // The message names the limit in force, so it also proves that the restarted backend took the
    // short one.
    QCOMPARE(reply.json().object().value(u"detail").toString(),
             QStringLiteral("The caption source did not answer within %1 ms")
                 .arg(QLatin1String(silentTimeLimitMs)));
}

void TranscriptServiceTest::waitingFetchesLeaveTheBackendAnswering()
{
    LocalBackend &backend = LocalBackend::instance();
    const QString user = backend.createUser(QStringLiteral("waiting@example.com"));
    // A table the gateway has not seen: REST reads the catalog anew on a worker thread.
    backend.sql(QStringLiteral("create table if not exists public.transcript_probe (id int primary key); "
                               "grant select on public.transcript_probe to authenticated;"));
    // Eight requests against four places: four run and four wait, well within the sixteen that
    // may, so none is refused.
    const QStringList ids = heldVideoIds(QStringLiteral("waits"), 8);
    const Pending pending = askForHeldVideos(ids);
    // Waits until four fetches really hang on the source. Without this, the two requests below
    // might be answered before any fetch had begun and would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(lookupsOf(ids), fetchesAtOnce, 60000);

    // All that follows up to the release has to fit into the 20000 ms limit of the running
    // fetches.
    const hl::test::HttpReply rest = backend.request(
        "GET", QStringLiteral("/rest/v1/transcript_probe?select=id"), {}, backend.mintToken(user));
    QCOMPARE(rest.status, 200);
    const hl::test::HttpReply signIn =
        backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                        R"({"email":"waiting@example.com","password":"password123"})");
    QCOMPARE(signIn.status, 200);
    // Both answered while every fetch still waited on the source, no more of them running than allowed.
    QVERIFY(std::none_of(pending.begin(), pending.end(),
                         [](const auto &request) { return request->isFinished(); }));
    // Still four: the waiting requests did not slip through while the backend answered the other
    // two.
    QCOMPARE(lookupsOf(ids), fetchesAtOnce);

    // Released once for all: the four that were waiting start only now, and they must find the
    // source open as well.
    FakeCaptionSource::shared().release();
    QTRY_COMPARE_WITH_TIMEOUT(countWithStatus(pending, 200), 8, 120000);
    QCOMPARE(lookupsOf(ids), 8);
}

void TranscriptServiceTest::aFullLineIsRefusedAtOnce()
{
    // 4 + 16 = 20 places, so the 21 requests below are one too many.
    const int room = fetchesAtOnce + fetchesWaiting;
    const QStringList ids = heldVideoIds(QStringLiteral("lines"), room + 1);
    const Pending pending = askForHeldVideos(ids);
    // One request more than can run or wait: whichever came last is refused at once, the others wait.
    QTRY_COMPARE_WITH_TIMEOUT(countWithStatus(pending, 503), 1, 60000);
    // The refusal must not have cost a running fetch its place, nor let a further one start.
    QTRY_COMPARE_WITH_TIMEOUT(lookupsOf(ids), fetchesAtOnce, 60000);

    FakeCaptionSource::shared().release();
    // Every request that was let in has to finish, twenty in five rounds of four, each with a Node
    // process of its own; hence the longest wait here.
    QTRY_COMPARE_WITH_TIMEOUT(countWithStatus(pending, 200), room, 180000);
}

HL_REGISTER_TEST(TranscriptServiceTest);

#include "tst_transcript_service.moc"
