/*
 * Pins down how the reader splits a streamed body into events. Each table row gives a body, the
 * expected events and whether the DONE line was seen, and each body is replayed once for every
 * possible cut into two feeds. Separate tests cover input that must throw: bad UTF-8, a character
 * left unfinished at the end, and an event over the size limit.
 */
#include "base/net/data_line_event_reader.h"
#include "base/net/stream_format_error.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

struct Outcome
{
    QStringList events;
    bool done = false;
};

// Feeds the body cut at one offset, then ends it.
Outcome readCutAt(const QByteArray &body, qsizetype cut)
{
    hl::DataLineEventReader reader;
    Outcome outcome;
    outcome.events << reader.feed(QByteArrayView(body).first(cut));
    outcome.events << reader.feed(QByteArrayView(body).sliced(cut));
    // finish() comes after the last feed, as it hands over an event that no blank line has closed.
    outcome.events << reader.finish();
    outcome.done = reader.isDone();
    return outcome;
}

} // namespace

class DataLineEventReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("sawDone");

        const QString hel = QStringLiteral("{\"text\":\"Hel\"}");
        const QString lo = QStringLiteral("{\"text\":\"lo\"}");
        QTest::addRow("events with blank lines")
            << QByteArray("data: {\"text\":\"Hel\"}\n\ndata: {\"text\":\"lo\"}\n\ndata: [DONE]\n")
            << QStringList{hel, lo} << true;
        QTest::addRow("each data line starts an event")
            << QByteArray("data: {\"text\":\"Hel\"}\ndata: {\"text\":\"lo\"}\ndata: [DONE]\n")
            << QStringList{hel, lo} << true;
        // No blank line and no final line end: DONE itself closes the open event.
        QTest::addRow("open event delivered at DONE")
            << QByteArray("data: {\"text\":\"Hel\"}\ndata: [DONE]") << QStringList{hel} << true;
        QTest::addRow("DONE with blanks around")
            << QByteArray("data: {\"text\":\"Hel\"}\n\n  data: [DONE] \t\n") << QStringList{hel} << true;
        QTest::addRow("nothing read after DONE")
            << QByteArray("data: [DONE]\ndata: {\"text\":\"Hel\"}\n\n") << QStringList{} << true;
        QTest::addRow("last event without blank line or DONE")
            << QByteArray("data: {\"text\":\"Hel\"}\n\ndata: {\"text\":\"lo\"}") << QStringList{hel, lo}
            << false;
        // The next data line closes the event before it, even an empty one, so an empty string is
        // delivered.
        QTest::addRow("empty data line gives an empty event")
            << QByteArray("data: \ndata: {\"text\":\"Hel\"}\n\n") << QStringList{QString(), hel} << false;
        QTest::addRow("comment outside an event ignored")
            << QByteArray(": ping\n\ndata: {\"text\":\"Hel\"}\n\n") << QStringList{hel} << false;
        // Inside an open event, a line that is not data is appended to its text as it stands.
        QTest::addRow("comment inside an event glued")
            << QByteArray("data: {\"text\":\"Hel\"}\n: ping\n\n") << QStringList{hel + ": ping"} << false;
        // The line break falls inside the key; joining "te" and "xt" with nothing between restores
        // the JSON.
        QTest::addRow("continuation glued without separator")
            << QByteArray("data: {\"te\nxt\":\"Hel\"}\n\n") << QStringList{hel} << false;
        QTest::addRow("other fields glued")
            << QByteArray("data: {}\nevent: x\n\n") << QStringList{"{}event: x"} << false;
        // Unlike a data line, a blank line does not close an event that is still empty. ": late"
        // therefore joins it, and the second blank line delivers it.
        QTest::addRow("blank line keeps an empty event open")
            << QByteArray("data: \n\n: late\n\n") << QStringList{": late"} << false;
        // Without the blank the line opens no event, so it is dropped like a comment outside one.
        QTest::addRow("data without blank after colon is not data")
            << QByteArray("data:{\"text\":\"Hel\"}\n\n") << QStringList{} << false;
        QTest::addRow("CRLF and CR line ends")
            << QByteArray("data: {\"text\":\"Hel\"}\r\n\r\ndata: {\"text\":\"lo\"}\r\rdata: [DONE]\r")
            << QStringList{hel, lo} << true;
        // Each syllable is three bytes in UTF-8, so some cuts split one and the reader must hold
        // the partial bytes until the next feed.
        QTest::addRow("Korean text") << QByteArray("data: {\"text\":\"검색\"}\n\n")
                                     << QStringList{QStringLiteral("{\"text\":\"검색\"}")} << false;
    }

    // The body is also cut at every offset, so chunk boundaries never change the outcome.
    void readsBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        QFETCH(bool, sawDone);
        // Both ends are included: at 0 and at body.size() one of the two feeds is empty.
        for (qsizetype cut = 0; cut <= body.size(); ++cut) {
            const Outcome outcome = readCutAt(body, cut);
            QVERIFY2(outcome.events == expected,
                     qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(outcome.events.join(u" | "))));
            QCOMPARE(outcome.done, sawDone);
        }
    }

    void malformedUtf8Fails()
    {
        hl::DataLineEventReader reader;
        // C3 opens a two-byte character, but "(" cannot continue it, so feed() can already tell.
        QVERIFY_THROWS_EXCEPTION(hl::StreamFormatError, reader.feed("data: {\"text\":\"\xC3(\"}\n\n"));
    }

    void truncatedUtf8AtTheEndFails()
    {
        hl::DataLineEventReader reader;
        // EA B2 are the first two bytes of a three-byte character. More could still follow, so
        // feed() delivers "ok" and only finish() can fail.
        QCOMPARE(reader.feed("data: ok\n\ndata: \xEA\xB2"), QStringList{"ok"});
        QVERIFY_THROWS_EXCEPTION(hl::StreamFormatError, reader.finish());
    }

    void oversizedEventFails()
    {
        // The lines glue into one event of 10, 20, 30, then 40 characters, so the fourth passes
        // the limit of 32.
        hl::DataLineEventReader reader(32);
        QVERIFY_THROWS_EXCEPTION(hl::StreamFormatError,
                                 reader.feed("data: 0123456789\n0123456789\n0123456789\n0123456789\n"));
    }
};

HL_REGISTER_TEST(DataLineEventReaderTest);
#include "tst_data_line_event_reader.moc"
