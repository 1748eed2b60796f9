// What hostile uploads to the local backend's spreadsheet parser cost the backend: each request's
// time to its refusal (the benchmark's time) and how far the backend's resident memory rose above
// what it held before the request (counter peak_MB, from the kernel's high-water mark, reset before
// each request). Goal: every refusal within 1 s and 50 MB. An honest workbook near the size limit is
// measured beside them.
#include "base/net/multipart_builder.h"
#include "support/backend/local_backend.h"
#include "support/spreadsheets/xlsx_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

using hl::test::LocalBackend;

// The backend's process, found by the data folder on its command line.
QString backendStatusPath()
{
    // Searched once and kept for the whole run. If no process matches, the path is empty and the
    // status file cannot be opened, so statusKilobytes gives -1.
    static const QString path = [] {
        const QByteArray dataDir = LocalBackend::instance().dataDir().toUtf8();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            // The folder alone could also stand on another process's command line, so the name
            // must match too. The kernel cuts this name to 15 characters, which is why the text
            // compared stops in the middle of a word.
            QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(dataDir) &&
                name.open(QIODevice::ReadOnly) && name.readAll().startsWith("hearthloom-loca"))
                return QStringLiteral("/proc/%1").arg(pid);
        }
        return QString();
    }();
    return path;
}

// Reads one field of the status file in kB, or -1 if the file or the field is absent. From "VmRSS:
// 1234 kB" it cuts the name and colon, trims the blanks and takes the first word, 1234.
qint64 statusKilobytes(const QByteArray &field)
{
    QFile status(backendStatusPath() + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Writing 5 sets the kernel's high-water mark back to the present resident size. Without it, the
// peak of an earlier request would be counted against the next one.
void resetPeak()
{
    QFile clear(backendStatusPath() + QStringLiteral("/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Static, so the user is created once and every benchmark sends the same token.
QString token()
{
    static const QString minted = LocalBackend::instance().mintToken(
        LocalBackend::instance().createUser(QStringLiteral("bench@example.com")));
    return minted;
}

// Repeats a four-byte element until the size is reached, so a multiple of four comes out exact: 8
// MiB are 2,097,152 elements.
QByteArray filler(qsizetype bytes)
{
    QByteArray xml;
    xml.reserve(bytes);
    while (xml.size() < bytes)
        xml += "<x/>";
    return xml;
}

QByteArray oneSheet(const QByteArray &rows, const QStringList &strings = {})
{
    return hl::test::xlsxWorkbook({{QStringLiteral("S"), rows}}, strings);
}

// Overwrites the uncompressed size that the archive states for one member and leaves its data
// alone. A zip file states it twice, in the member's local header and in the central directory, so
// both are patched. If no member has the name, the archive comes back unchanged.
QByteArray withClaimedSize(QByteArray archive, const QByteArray &name, quint32 claimed)
{
    for (const QByteArray &signature : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        // The two records are laid out differently: the name starts at byte 30 of a local header
        // and at byte 46 of a central entry, the size at 22 and 24.
        const qsizetype nameOffset = signature == "PK\x03\x04" ? 30 : 46;
        const qsizetype sizeOffset = signature == "PK\x03\x04" ? 22 : 24;
        for (qsizetype at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 4)) {
            // Comparing the name skips the other members, and also signature bytes that merely
            // happen to occur inside compressed data.
            if (archive.mid(at + nameOffset, name.size()) == name)
                qToLittleEndian<quint32>(claimed, archive.data() + at + sizeOffset);
        }
    }
    return archive;
}

// Many empty members, as the zip library would have to keep a record of each.
QByteArray manyMembers(int members)
{
    QList<QPair<QString, QByteArray>> parts;
    // Base 36 keeps the names distinct and short: member 35 is "z", member 36 is "10" and member
    // 299,999 is "6fhb".
    for (int i = 0; i < members; ++i)
        parts.append({QString::number(i, 36), QByteArray()});
    return hl::test::xlsxArchive(parts);
}

struct Upload
{
    QByteArray body;
    QByteArray contentType;
};

void measure(benchmark::State &state, const std::function<Upload()> &make)
{
    LocalBackend &backend = LocalBackend::instance();
    // Built once, before the loop, so making the upload costs no measured time and every iteration
    // sends the same bytes.
    const Upload upload = make();
    const QByteArray &body = upload.body;
    const QByteArray &contentType = upload.contentType;
    int status = 0;
    double peakMegabytes = 0;
    for (auto _ : state) {
        // The order matters: reset the mark, read the resident size, then send. The rise is the
        // mark after the request minus that size, so 102,400 kB before and a mark of 153,600 kB
        // give 50 MB.
        resetPeak();
        const qint64 before = statusKilobytes("VmRSS");
        QElapsedTimer clock;
        clock.start();
        const hl::test::HttpReply reply =
            backend.request("POST", QStringLiteral("/spreadsheet/parse/text-only"), body, token(),
                            {{"Content-Type", contentType}});
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        status = reply.status;
        // The worst iteration counts for memory, while the status counter shows the last reply.
        peakMegabytes = std::max(peakMegabytes, double(statusKilobytes("VmHWM") - before) / 1024);
        // A refusal is an expected result here, as is a 200 for the honest workbook. Only other
        // statuses below 400 mark the run as failed.
        if (status != 200 && status < 400)
            state.SkipWithError(reply.body.constData());
    }
    state.counters["status"] = status;
    state.counters["peak_MB"] = peakMegabytes;
    state.counters["body_MB"] = double(body.size()) / (1024 * 1024);
}

void workbook(benchmark::State &state, const std::function<QByteArray()> &make)
{
    // Capturing by reference is enough, because measure calls the function before it returns.
    measure(state, [&make] {
        hl::MultipartBuilder builder;
        builder.addFile(QStringLiteral("file"), QStringLiteral("book.xlsx"), "application/octet-stream",
                        make());
        const hl::MultipartBody form = builder.build();
        // Body and content type must come from the same build, as the type names the boundary that
        // separates the parts of the body.
        return Upload{form.data, form.contentType};
    });
}

} // namespace

static void BM_ColumnLettersPastXfd(benchmark::State &state)
{
    // Read as a column number, these seven letters give 8,353,082,582, more than 32 bits hold; a
    // sheet's last column, XFD, is 16,384.
    workbook(state, [] { return oneSheet("<row><c r=\"ZZZZZZZ1\"><v>1</v></c></row>"); });
}
BENCHMARK(BM_ColumnLettersPastXfd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ZipBomb_OneGigabyteOfZeros(benchmark::State &state)
{
    workbook(state, [] { return oneSheet(QByteArray(1024 * 1024 * 1024, '\0')); });
}
BENCHMARK(BM_ZipBomb_OneGigabyteOfZeros)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ZipBomb_OneGigabyteOfZerosSizeUnderstated(benchmark::State &state)
{
    workbook(state, [] {
        // The name has to be that of the sheet's part in the archive. Both size fields then say
        // 1,000 bytes, while 1,073,741,824 come out on unpacking.
        return withClaimedSize(oneSheet(QByteArray(1024 * 1024 * 1024, '\0')), "xl/worksheets/sheet1.xml",
                               1000);
    });
}
BENCHMARK(BM_ZipBomb_OneGigabyteOfZerosSizeUnderstated)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

static void BM_ZipBomb_WellFormedXmlSizeUnderstated(benchmark::State &state)
{
    workbook(state, [] {
        // Zero bytes are not allowed in XML, so a parser can stop at the first one. These
        // 67,108,864 elements are well formed and give it no such reason.
        return withClaimedSize(oneSheet(filler(256 * 1024 * 1024)), "xl/worksheets/sheet1.xml", 1000);
    });
}
BENCHMARK(BM_ZipBomb_WellFormedXmlSizeUnderstated)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Sheets that all read one part of 8 MiB: the parts read add up past the limit for all of them.
static void BM_ZipBomb_PartsTogether(benchmark::State &state)
{
    workbook(state, [] {
        const QByteArray sheet =
            "<worksheet><sheetData>" + filler(8 * 1024 * 1024) + "</sheetData></worksheet>";
        // The parts are written by hand so that sheets A, B and C can share the relationship rId1.
        // Each leads to the same sheet1.xml, which makes about 24 MiB read from one stored part of
        // 8 MiB.
        return hl::test::xlsxArchive(
            {{QStringLiteral("xl/workbook.xml"),
              "<workbook "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
              "<sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" r:id=\"rId1\"/><sheet name=\"C\" "
              "r:id=\"rId1\"/>"
              "</sheets></workbook>"},
             {QStringLiteral("xl/_rels/workbook.xml.rels"),
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
             {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    });
}
BENCHMARK(BM_ZipBomb_PartsTogether)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_EmptyCellsBeforeXfd(benchmark::State &state)
{
    // XFD is column 16,384, so each row implies 16,383 empty cells before its only value:
    // 3,276,600,000 over the 200,000 rows if they were all filled in.
    workbook(state,
             [] { return oneSheet(QByteArray("<row><c r=\"XFD1\"><v>1</v></c></row>").repeated(200000)); });
}
BENCHMARK(BM_EmptyCellsBeforeXfd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_RowsPastTheLast(benchmark::State &state)
{
    // A sheet ends at row 1,048,576; this one has four times as many, in only 24 MiB of XML.
    workbook(state, [] { return oneSheet(QByteArray("<row/>").repeated(4 * 1048576)); });
}
BENCHMARK(BM_RowsPastTheLast)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_LongSharedStringInEveryCell(benchmark::State &state)
{
    workbook(state, [] {
        // Each cell holds only the index 0 of the shared string. Writing the 32,767 characters out
        // for all 100,000 cells would give 3,276,700,000 characters from a text stored once.
        return oneSheet(QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(100000),
                        {QString(32767, u'a')});
    });
}
BENCHMARK(BM_LongSharedStringInEveryCell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ManyMembers(benchmark::State &state)
{
    workbook(state, [] { return manyMembers(300000); });
}
BENCHMARK(BM_ManyMembers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_TwoHundredMegabyteBody(benchmark::State &state)
{
    // Skips the workbook wrapper: the body is nothing but the letter x, so the delimiter "--x"
    // that the content type announces never occurs in it.
    measure(state, [] {
        return Upload{QByteArray(200 * 1024 * 1024, 'x'), "multipart/form-data; boundary=x"};
    });
}
BENCHMARK(BM_TwoHundredMegabyteBody)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same body sent by hand: the time until the refusal arrives while the body is still being sent
// (the client above only reports once its upload has ended).
static void BM_TwoHundredMegabyteBody_UntilTheAnswer(benchmark::State &state)
{
    LocalBackend &backend = LocalBackend::instance();
    // The stated length must equal what the loop below can send: 200 pieces of 1,048,576 bytes are
    // 209,715,200.
    const QByteArray head =
        "POST /spreadsheet/parse/text-only HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
        token().toUtf8() +
        "\r\nContent-Type: multipart/form-data; boundary=x\r\nContent-Length: 209715200\r\n\r\n";
    const QByteArray piece(1024 * 1024, 'x');
    int status = 0;
    double peakMegabytes = 0;
    for (auto _ : state) {
        resetPeak();
        const qint64 before = statusKilobytes("VmRSS");
        // A new connection for each iteration, as the last one was aborted. Connecting happens
        // before the clock starts.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(backend.url().port()));
        if (!socket.waitForConnected(10000)) {
            state.SkipWithError("cannot reach the gateway");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        socket.write(head);
        QByteArray answer;
        // Stops sending once the blank line that ends the reply's headers has arrived, even with
        // most of the body unsent.
        for (int sent = 0; sent < 200 && !answer.contains("\r\n\r\n"); ++sent) {
            socket.write(piece);
            socket.waitForBytesWritten(10000);
            // The zero wait only polls. The second test catches bytes that came in while
            // waitForBytesWritten was running, for which no new signal of readiness may follow.
            if (socket.waitForReadyRead(0) || socket.bytesAvailable() > 0)
                answer += socket.readAll();
        }
        // If the whole body went out first, waits for the reply until its headers are complete, or
        // until ten seconds pass without data or the connection ends.
        while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(10000))
            answer += socket.readAll();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // The code follows "HTTP/1.1 " and so sits at offsets 9 to 11: "HTTP/1.1 413" gives 413.
        // With no reply the text is empty and the status is 0.
        status = answer.mid(9, 3).toInt();
        peakMegabytes = std::max(peakMegabytes, double(statusKilobytes("VmHWM") - before) / 1024);
        // Drops whatever is still queued instead of waiting for it to be sent.
        socket.abort();
    }
    state.counters["status"] = status;
    state.counters["peak_MB"] = peakMegabytes;
}
BENCHMARK(BM_TwoHundredMegabyteBody_UntilTheAnswer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// For comparison: a workbook the parser reads, 150,000 rows of two cells (one shared string, one
// number), a sheet part of 13 MB.
static void BM_HonestThreeHundredThousandCells(benchmark::State &state)
{
    workbook(state, [] {
        QByteArray rows;
        for (int row = 1; row <= 150000; ++row) {
            // Row 1 gets shared string 1 and the number 1.5; row 1,000 gets string 0 and 1500. The
            // remainder stays within 0 to 999, so it must keep matching the 1,000 strings made
            // below.
            const QByteArray n = QByteArray::number(row);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(row % 1000) +
                    "</v></c><c r=\"B" + n + "\"><v>" + QByteArray::number(row * 1.5) + "</v></c></row>";
        }
        QStringList strings;
        for (int i = 0; i < 1000; ++i)
            strings.append(QStringLiteral("name %1").arg(i));
        return oneSheet(rows, strings);
    });
}
BENCHMARK(BM_HonestThreeHundredThousandCells)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
