/*
 * Feeds event streams to hl::SseReader and compares the events it returns, written as short
 * strings by describe. The same table of streams is read whole and then cut at every pair of
 * positions, so a result must not depend on how the bytes were split. Other tests feed single
 * bytes, go past a size limit, which must raise hl::StreamFormatError, and read the last id and
 * retry time from the reader itself.
 */
#include "base/net/sse_reader.h"
#include "base/net/stream_format_error.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// One event as "type|data|id|retry", data with its line feeds shown as \n.
QString describe(const hl::SseEvent &event)
{
    QString data = event.data;
    data.replace(u'\n', QStringLiteral("\\n"));
    // All four texts go into one arg call, which fills the places in a single pass, so a "%2"
    // inside the data would not be replaced. A missing retry leaves the last field empty.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(event.event, data, event.id, event.retry ? QString::number(*event.retry) : QString());
}

QStringList describeAll(const QList<hl::SseEvent> &events)
{
    QStringList out;
    for (const hl::SseEvent &event : events)
        out << describe(event);
    return out;
}

// Feeds the stream cut at the given offsets.
QStringList readInPieces(const QByteArray &stream, const QList<qsizetype> &cuts)
{
    hl::SseReader reader;
    QStringList out;
    qsizetype from = 0;
    // The cuts must be in ascending order and within the stream, as each piece runs from the
    // previous cut to this one. Equal cuts feed an empty piece: "data: a\n\n" cut at 3 and 3 gives
    // "dat", "" and "a: a\n\n".
    for (qsizetype cut : cuts) {
        out << describeAll(reader.feed(QByteArrayView(stream).sliced(from, cut - from)));
        from = cut;
    }
    out << describeAll(reader.feed(QByteArrayView(stream).sliced(from)));
    return out;
}

} // namespace

class SseReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");

        // An event without a name is reported as "message"; the two empty fields at the end are
        // the id and the retry time.
        QTest::addRow("one event") << QByteArray("data: hello\n\n") << QStringList{"message|hello||"};
        QTest::addRow("multi-line data")
            << QByteArray("data: a\ndata: b\n\n") << QStringList{"message|a\\nb||"};
        QTest::addRow("event name and id") << QByteArray("event: progress\nid: 7\ndata: {\"x\":1}\n\n")
                                           << QStringList{"progress|{\"x\":1}|7|"};
        QTest::addRow("CRLF") << QByteArray("data: a\r\n\r\ndata: b\r\n\r\n")
                              << QStringList{"message|a||", "message|b||"};
        QTest::addRow("CR only") << QByteArray("data: a\r\rdata: b\r\r")
                                 << QStringList{"message|a||", "message|b||"};
        // CR, CRLF and LF each end one line here. The LF after "c" ends its line and the CRLF that
        // follows is the blank line that completes the event.
        QTest::addRow("mixed line ends")
            << QByteArray("data: a\rdata: b\r\ndata: c\n\r\n") << QStringList{"message|a\\nb\\nc||"};
        QTest::addRow("comments") << QByteArray(": keep-alive\ndata: x\n: inside\n\n")
                                  << QStringList{"message|x||"};
        // At most one blank after the colon is removed, so "data:  y" keeps the second one.
        QTest::addRow("one blank dropped")
            << QByteArray("data:x\ndata:  y\n\n") << QStringList{"message|x\\n y||"};
        // A data field with an empty value still counts as data, so the event is dispatched.
        // Without any data field it is not, as the "ping" row shows.
        QTest::addRow("field without colon") << QByteArray("data\n\n") << QStringList{"message|||"};
        QTest::addRow("empty data line") << QByteArray("data:\n\n") << QStringList{"message|||"};
        QTest::addRow("trailing empty data line")
            << QByteArray("data: a\ndata:\n\n") << QStringList{"message|a\\n||"};
        // The name "ping" must be forgotten at the blank line, or the next event would carry it.
        QTest::addRow("event without data not dispatched")
            << QByteArray("event: ping\n\ndata: y\n\n") << QStringList{"message|y||"};
        // The id stays in force for later events until another id line changes it; a bare "id"
        // sets it back to empty.
        QTest::addRow("id persists across events")
            << QByteArray("id: 1\ndata: a\n\ndata: b\n\nid\ndata: c\n\n")
            << QStringList{"message|a|1|", "message|b|1|", "message|c||"};
        // The first block has no data and gives no event, yet its id is kept. The id line with the
        // NUL is ignored as a whole, so the event still shows 1.
        QTest::addRow("id with NUL ignored")
            << QByteArrayLiteral("id: 1\n\nid: 2\0x\ndata: a\n\n") << QStringList{"message|a|1|"};
        // "soon" is not a number, so the line is skipped and the earlier 3000 still applies.
        QTest::addRow("retry") << QByteArray("retry: 3000\ndata: r\n\nretry: soon\ndata: s\n\n")
                               << QStringList{"message|r||3000", "message|s||3000"};
        QTest::addRow("unknown field ignored")
            << QByteArray("foo: bar\ndata: z\n\n") << QStringList{"message|z||"};
        QTest::addRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "data: bom\n\n")
                                         << QStringList{"message|bom||"};
        QTest::addRow("Korean split anywhere")
            << QByteArray("data: 검색어\n\n") << QStringList{"message|검색어||"};
        QTest::addRow("open event at the end is dropped")
            << QByteArray("data: a\n\ndata: b\n") << QStringList{"message|a||"};
        QTest::addRow("unterminated last line is dropped")
            << QByteArray("data: a\n\ndata: b") << QStringList{"message|a||"};
        QTest::addRow("chat service stream")
            << QByteArray("data: {\"text\":\"Hel\"}\n\ndata: {\"text\":\"lo\"}\n\ndata: [DONE]\n\n")
            << QStringList{"message|{\"text\":\"Hel\"}||", "message|{\"text\":\"lo\"}||", "message|[DONE]||"};
    }

    void readsStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        QCOMPARE(readInPieces(stream, {}), expected);
    }

    // Every way of cutting the stream into three pieces reads the same, CRLF pairs and UTF-8
    // sequences cut in half included.
    void cutsAnywhereReadTheSame_data() { readsStreams_data(); }

    void cutsAnywhereReadTheSame()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        // Cuts at 0, at the end and at the same place twice are included, so empty pieces are
        // covered too. A stream of n bytes is read (n+1)(n+2)/2 times, 28 times for the 6 bytes of
        // "data\n\n", which is why the rows are kept short.
        for (qsizetype first = 0; first <= stream.size(); ++first) {
            for (qsizetype second = first; second <= stream.size(); ++second) {
                const QStringList read = readInPieces(stream, {first, second});
                if (read != expected)
                    QFAIL(qPrintable(
                        QStringLiteral("cut at %1 and %2: %3").arg(first).arg(second).arg(read.join(u", "))));
            }
        }
    }

    void byteByByteReadsTheSame()
    {
        const QByteArray stream("event: a\r\ndata: 1\r\n\r\n: c\rdata: 2\r\rdata: 3\n\n");
        QList<qsizetype> everyByte;
        // Starting at 1 makes each piece exactly one byte; the last byte is fed by the final call
        // in readInPieces.
        for (qsizetype i = 1; i < stream.size(); ++i)
            everyByte << i;
        QCOMPARE(readInPieces(stream, everyByte), (QStringList{"a|1||", "message|2||", "message|3||"}));
    }

    void oversizedInputFailsClearly_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addRow("endless line in one chunk") << QList<QByteArray>{QByteArray(200, 'x')};
        // No chunk here exceeds the limit of 64, so the reader has to count what it keeps from
        // earlier calls.
        QTest::addRow("endless line in small chunks") << QList<QByteArray>(20, QByteArray(10, 'x'));
        QTest::addRow("long finished line") << QList<QByteArray>{"data: " + QByteArray(100, 'x') + "\n"};
        // Each line is only 17 bytes, but their data adds up to 100 digits in one open event, so
        // limiting single lines would not be enough.
        QTest::addRow("event of many lines") << QList<QByteArray>(10, "data: 0123456789\n");
    }

    void oversizedInputFailsClearly()
    {
        QFETCH(QList<QByteArray>, chunks);
        hl::SseReader reader(64);
        try {
            for (const QByteArray &chunk : chunks)
                reader.feed(chunk);
            QFAIL("no error for input beyond the limit");
        } catch (const hl::StreamFormatError &error) {
            QVERIFY2(error.message().contains(u"64"), qPrintable(error.message()));
        }
    }

    void readerStateIsVisible()
    {
        hl::SseReader reader;
        // No event comes out of this, as there is no data, but the id and the retry time must
        // still be stored in the reader.
        reader.feed("id: 42\nretry: 1500\n\n");
        QCOMPARE(reader.lastEventId(), QStringLiteral("42"));
        QCOMPARE(reader.retry(), 1500);
    }
};

HL_REGISTER_TEST(SseReaderTest);
#include "tst_sse_reader.moc"
