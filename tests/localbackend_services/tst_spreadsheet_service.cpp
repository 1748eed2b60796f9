// The local backend's spreadsheet parser, through the app's own client: .xlsx made here with
// libzip, a small .xls from the support folder, files that are no workbook, workbooks made to
// exhaust the parser, and callers who are not signed in.
#include "base/error/app_exception.h"
#include "base/net/multipart_builder.h"
#include "features/ai/services/excel_parser_client.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/spreadsheets/xlsx_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <QtEndian>

using hl::test::LocalBackend;

using Sheets = QList<QPair<QString, QByteArray>>;

namespace {

// The user is created and the token minted on the first call only; later calls return the same
// string. Tests that need a changed token copy it first, as the wrong-signature row does.
QString signedInToken()
{
    static const QString token = LocalBackend::instance().mintToken(
        LocalBackend::instance().createUser(QStringLiteral("sheets@example.com")));
    return token;
}

QString parse(const QString &name, const QByteArray &bytes)
{
    const hl::ExcelParserClient client(
        QUrl(LocalBackend::instance().url().toString() + QStringLiteral("/spreadsheet")));
    const hl::PickedFile file{.name = name, .bytes = bytes, .path = std::nullopt};
    return hl::test::waitFor(client.extractText(file, signedInToken()), 60000)
        .value_or(QStringLiteral("<none>"));
}

QString refusalOf(const QString &name, const QByteArray &bytes)
{
    try {
        parse(name, bytes);
    } catch (const hl::AppException &error) {
        return error.message();
    }
    return QStringLiteral("<no refusal>");
}

// For requests that bypass the client because the test writes the Authorization header itself. The
// returned data and contentType belong together: the content type names the boundary that the data
// was built with.
hl::MultipartBody workbookForm(const QByteArray &bytes)
{
    hl::MultipartBuilder form;
    form.addFile(QStringLiteral("file"), QStringLiteral("book.xlsx"), "application/octet-stream", bytes);
    return form.build();
}

// A sheet part that inflates to `bytes` of well-formed XML with no cell in it. Long runs of text, not
// millions of tiny elements: the limit is on inflated bytes, and the parser then spends its time
// inflating rather than stepping through elements one by one.
QByteArray fillerSheet(qsizetype bytes)
{
    // One run is 3 + 262144 + 4 = 262151 bytes. The loop adds whole runs until the target is
    // reached, so the XML stays well formed and may overshoot by less than one run: 20 MiB takes
    // 80 runs, 20972080 bytes, and 8 MiB takes 32 runs, 8388832 bytes.
    const QByteArray run = "<x>" + QByteArray(256 * 1024, 'a') + "</x>";
    QByteArray filler;
    filler.reserve(bytes + run.size());
    while (filler.size() < bytes)
        filler += run;
    return filler;
}

// The same archive with every size its directory gives for `name` set to `claimed`.
QByteArray withClaimedSize(QByteArray archive, const QByteArray &name, quint32 claimed)
{
    // A zip states a member's size twice, in the local header before its data and in the central
    // directory at the end. Both are changed, so a reader gets the same false figure whichever it
    // consults. The compressed data stays as it was and still inflates to its full length.
    for (const QByteArray &signature : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        // Field positions set by the zip format: the name starts at byte 30 of a local header and
        // 46 of a directory entry, and the uncompressed size is the little-endian 32-bit number at
        // byte 22 or 24.
        const qsizetype nameOffset = signature == "PK\x03\x04" ? 30 : 46;
        const qsizetype sizeOffset = signature == "PK\x03\x04" ? 22 : 24;
        for (qsizetype at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 4)) {
            if (archive.mid(at + nameOffset, name.size()) == name)
                qToLittleEndian<quint32>(claimed, archive.data() + at + sizeOffset);
        }
    }
    // The archive came in by value, so the caller's own copy keeps its true sizes.
    return archive;
}

// A workbook whose sheets all read the one part given.
QByteArray sheetsSharingOnePart(int sheets, const QByteArray &sheetXml)
{
    // Each sheet entry carries the same r:id, and the relationships part maps that id to
    // sheet1.xml. The archive stores the XML once while the workbook asks for it once per sheet,
    // so the inflated total grows with `sheets` and the upload hardly does.
    QByteArray workbook = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships\"><sheets>";
    for (int i = 1; i <= sheets; ++i)
        workbook += "<sheet name=\"S" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    workbook += "</sheets></workbook>";
    return hl::test::xlsxArchive(
        {{QStringLiteral("xl/workbook.xml"), workbook},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          "<worksheet><sheetData>" + sheetXml + "</sheetData></worksheet>"}});
}

// An archive that announces far more members than it has.
QByteArray announcingMembers(quint16 members)
{
    QByteArray archive = hl::test::xlsxWorkbook({{QStringLiteral("S"), QByteArray()}}, {});
    // The end-of-directory record closes the archive, hence the search from the back. It holds the
    // member count twice, as 16-bit numbers at bytes 8 and 10, for this disk and for the whole
    // archive; both are set so that they agree.
    const qsizetype end = archive.lastIndexOf("PK\x05\x06");
    qToLittleEndian<quint16>(members, archive.data() + end + 8);
    qToLittleEndian<quint16>(members, archive.data() + end + 10);
    return archive;
}

// REST still answers a signed-in user.
void restAnswers()
{
    // Called last by the tests that send oversized input, to show that the backend survived it. A
    // failed QCOMPARE returns from this helper only, so a caller that went on after it would keep
    // running in a test already marked as failed.
    const hl::test::HttpReply reply = LocalBackend::instance().request(
        "GET", QStringLiteral("/rest/v1/notes?select=id&limit=1"), {}, signedInToken());
    QCOMPARE(reply.status, 200);
}

} // namespace

class SpreadsheetServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsXlsx_data();
    void readsXlsx();
    void readsXls();
    void refusesWhatIsNoWorkbook_data();
    void refusesWhatIsNoWorkbook();
    void refusesCallersNotSignedIn_data();
    void refusesCallersNotSignedIn();
    void refusesWorkbooksPastTheLimits_data();
    void refusesWorkbooksPastTheLimits();
    void refusesABodyPastItsLimitBeforeReadingIt();
};

void SpreadsheetServiceTest::initTestCase()
{
    // Starting the backend and creating the user here keeps both out of the first test's 60-second
    // wait, and makes a failing start show up before any row runs.
    LocalBackend::instance();
    signedInToken();
}

void SpreadsheetServiceTest::readsXlsx_data()
{
    QTest::addColumn<Sheets>("sheets");
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QString>("text");

    // A cell with t="s" holds an index into the shared strings, not a text: A2 holds 2 and reads
    // as the third string. B2 has no type, so its 92 is the number itself. Tabs part the cells,
    // line breaks the rows, and a heading names the sheet.
    QTest::newRow("shared strings and numbers, in row order")
        << Sheets{{QStringLiteral("성적"), "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                                           "t=\"s\"><v>1</v></c></row>"
                                           "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c "
                                           "r=\"B2\"><v>92</v></c></row>"}}
        << QStringList{QStringLiteral("이름"), QStringLiteral("점수"), QStringLiteral("민수")}
        << QStringLiteral("## 성적\n이름\t점수\n민수\t92");
    QTest::newRow("every sheet, in the workbook's order")
        << Sheets{{QStringLiteral("First"), "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"},
                  {QStringLiteral("Second"), "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>"}}
        << QStringList{QStringLiteral("one"), QStringLiteral("two")}
        << QStringLiteral("## First\none\n\n## Second\ntwo");
    // The column comes from the cell's reference, not from its place in the row. C1 straight after
    // A1 leaves B empty, giving two tabs in a row, and B3 alone gives a leading tab. Row 2 has no
    // cells and leaves no blank line.
    QTest::newRow("skipped columns stay empty cells, empty rows go")
        << QList<QPair<QString,
                       QByteArray>>{{QStringLiteral("S"),
                                     "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
                                     "<row r=\"2\"></row>"
                                     "<row r=\"3\"><c r=\"B3\"><v>5</v></c></row>"}}
        << QStringList{} << QStringLiteral("## S\n1\t\t3\n\t5");
    // Three ways to hold a value without the shared strings: text inside the cell, a formula's
    // stored result, where the <f> part is ignored, and a boolean, whose 1 reads as TRUE.
    QTest::newRow("inline strings, formula text and booleans")
        << QList<QPair<QString,
                       QByteArray>>{{QStringLiteral("S"),
                                     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
                                     "<c r=\"B1\" t=\"str\"><f>A1</f><v>computed</v></c>"
                                     "<c r=\"C1\" t=\"b\"><v>1</v></c></row>"}}
        << QStringList{} << QStringLiteral("## S\ninline\tcomputed\tTRUE");
}

void SpreadsheetServiceTest::readsXlsx()
{
    QFETCH(Sheets, sheets);
    QFETCH(QStringList, strings);
    QFETCH(QString, text);
    QCOMPARE(parse(QStringLiteral("book.xlsx"), hl::test::xlsxWorkbook(sheets, strings)), text);
}

void SpreadsheetServiceTest::readsXls()
{
    // Three sheets; the third has enough rows that the workbook stream is no mini stream.
    QFile file(QStringLiteral(HL_TEST_SPREADSHEETS_DIR "/workbook.xls"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // The third sheet's rows run from "1\t2" to "300\t600", so a part of the stream lost or read
    // out of order shows up as a wrong line.
    QStringList data{QStringLiteral("## Data")};
    for (int row = 1; row <= 300; ++row)
        data.append(QStringLiteral("%1\t%2").arg(row).arg(row * 2));
    QCOMPARE(parse(QStringLiteral("workbook.xls"), file.readAll()),
             QStringLiteral("## 성적\n이름\t점수\n민수\t92\nAnn\t7.5\n\n## Notes\nmemo\nlast row\n\n") +
                 data.join(QLatin1Char('\n')));
}

void SpreadsheetServiceTest::refusesWhatIsNoWorkbook_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Each row stops at a different stage: bytes that are neither container, a sound zip that
    // lacks the workbook part, and a compound document's signature with nothing usable behind it.
    QTest::newRow("plain text") << QByteArray("name,score\nann,3\n");
    QTest::newRow("a zip without a workbook")
        << hl::test::xlsxArchive({{QStringLiteral("readme.txt"), QByteArray("hello")}});
    // The length 17 counts the 8 signature bytes, the 8 characters of " garbage" and the literal's
    // closing zero. A compound document's header alone takes 512 bytes.
    QTest::newRow("a cut-off compound document")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 garbage", 17);
}

void SpreadsheetServiceTest::refusesWhatIsNoWorkbook()
{
    QFETCH(QByteArray, bytes);
    // The name is the same book.xlsx that readsXlsx sends with success, so the bytes alone decide.
    // The client puts its own prefix and the HTTP status before the service's message, which is
    // the same for every row.
    QCOMPARE(refusalOf(QStringLiteral("book.xlsx"), bytes),
             QStringLiteral("Excel Parser API 오류 (422): The file is not an Excel workbook"));
}

void SpreadsheetServiceTest::refusesCallersNotSignedIn_data()
{
    QTest::addColumn<QByteArray>("authorization");

    LocalBackend &backend = LocalBackend::instance();
    const QString user = backend.createUser(QStringLiteral("expired@example.com"));
    // A copy, so the token shared by the other tests stays whole. Its last two characters are cut
    // here and replaced by "xx" below: the length and the user stay right and only the signature
    // is wrong.
    QString forged = signedInToken();
    forged.chop(2);
    QTest::newRow("no token") << QByteArray();
    QTest::newRow("the anon key") << "Bearer " + backend.anonKey().toUtf8();
    // The user exists and the signature is good; the negative lifetime alone makes the token
    // expired from the moment it is minted.
    QTest::newRow("an expired token") << "Bearer " + backend.mintToken(user, {}, -60).toUtf8();
    QTest::newRow("a token with a wrong signature") << "Bearer " + forged.toUtf8() + "xx";
}

void SpreadsheetServiceTest::refusesCallersNotSignedIn()
{
    QFETCH(QByteArray, authorization);
    // A workbook that would parse, so a 401 can only come from the caller's standing and not from
    // the file.
    const hl::MultipartBody form =
        workbookForm(hl::test::xlsxWorkbook({{QStringLiteral("S"), "<row><c><v>1</v></c></row>"}}, {}));
    const hl::test::HttpReply reply = LocalBackend::instance().request(
        "POST", QStringLiteral("/spreadsheet/parse/text-only"), form.data, {},
        {{"Content-Type", form.contentType}, {"Authorization", authorization}});
    QCOMPARE(reply.status, 401);
    // Compares the whole object, so an additional field in the answer would fail the test too.
    QCOMPARE(reply.json().object(),
             QJsonObject({{QStringLiteral("success"), false},
                          {QStringLiteral("error"), QStringLiteral("Sign in first")}}));
}

void SpreadsheetServiceTest::refusesWorkbooksPastTheLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // Puts the rows into a single sheet, stored as xl/worksheets/sheet1.xml; the row with the
    // understated size relies on that path.
    const auto oneSheet = [](const QByteArray &rows, const QStringList &strings = {}) {
        return hl::test::xlsxWorkbook({{QStringLiteral("S"), rows}}, strings);
    };
    // Read as a base-26 number, seven Zs make 8353082582, more than 32 bits hold. A column number
    // that wrapped round could land inside the sheet and pass the check.
    QTest::newRow("column letters that overflow a number")
        << oneSheet("<row><c r=\"ZZZZZZZ1\"><v>1</v></c></row>")
        << QStringLiteral("A cell lies beyond column XFD");
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column; XFE is 16385, the first one refused.
    QTest::newRow("the column after XFD") << oneSheet("<row><c r=\"XFE1\"><v>1</v></c></row>")
                                          << QStringLiteral("A cell lies beyond column XFD");
    // One row too many. At 6 bytes each the rows come to about 6.3 million bytes, well under the
    // limit for a part, so the row count is what trips.
    QTest::newRow("more rows than a sheet has") << oneSheet(QByteArray("<row/>").repeated(1048577))
                                                << QStringLiteral("A sheet has more than 1048576 rows");
    // Each row writes one cell, but its place in column 16384 implies all those before it. 123
    // rows make 2015232 cells; 122 would make 1998848 and pass.
    QTest::newRow("empty cells before the last column, row after row")
        << oneSheet(QByteArray("<row><c r=\"XFD1\"><v>1</v></c></row>").repeated(123))
        << QStringLiteral("A sheet has more than 2000000 cells");
    QTest::newRow("a cell longer than a cell can be")
        << oneSheet("<row><c t=\"inlineStr\"><is><t>" + QByteArray(32768, 'a') + "</t></is></c></row>")
        << QStringLiteral("A cell holds more than 32767 characters");
    // The string is stored once and is exactly as long as a cell may be, so neither the cell limit
    // nor the part limit trips. Repeated it does: 512 cells hold 16776704 characters, and the
    // 513th passes 16777216.
    QTest::newRow("one long shared string in many cells")
        << oneSheet(QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(520), {QString(32767, u'a')})
        << QStringLiteral("The workbook's text is longer than 16777216 characters");
    // At 20972080 bytes the filler is past the limit for one part and also past the one for the
    // whole workbook. The expected message names the part, whose lower limit is reached first.
    const QByteArray bomb = fillerSheet(20 * 1024 * 1024);
    QTest::newRow("a part that inflates past its limit")
        << oneSheet(bomb) << QStringLiteral("A part of the workbook inflates to more than 16777216 bytes");
    // The archive now claims 1000 bytes for the sheet. The same refusal as above shows that the
    // limit counts the bytes that really come out, not those announced.
    QTest::newRow("a part whose size the archive understates")
        << withClaimedSize(oneSheet(bomb), "xl/worksheets/sheet1.xml", 1000)
        << QStringLiteral("A part of the workbook inflates to more than 16777216 bytes");
    // One reading of the part is 8388832 bytes of filler, within the limit for a part. Two make
    // 16777664 and still fit; the third brings 25166496, past 20971520. The part has to count each
    // time it is read.
    QTest::newRow("parts that inflate past the limit together")
        << sheetsSharingOnePart(3, fillerSheet(8 * 1024 * 1024))
        << QStringLiteral("The workbook inflates to more than 20971520 bytes");
    QTest::newRow("an archive announcing more members than a workbook has")
        << announcingMembers(60000) << QStringLiteral("The archive has more than 10000 members");
}

void SpreadsheetServiceTest::refusesWorkbooksPastTheLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QCOMPARE(refusalOf(QStringLiteral("book.xlsx"), bytes),
             QStringLiteral("Excel Parser API 오류 (413): ") + error);
    // Asked after every row, so a parser that took the backend down with it is pinned to the
    // workbook that did it.
    restAnswers();
}

void SpreadsheetServiceTest::refusesABodyPastItsLimitBeforeReadingIt()
{
    // 209715200 bytes, far past the limit. The body is no valid form either, as the boundary line
    // "--x" never occurs in it, so an answer about its size cannot come from having parsed it.
    const QByteArray body(200 * 1024 * 1024, 'x');
    const hl::test::HttpReply reply = LocalBackend::instance().request(
        "POST", QStringLiteral("/spreadsheet/parse/text-only"), body, signedInToken(),
        {{"Content-Type", "multipart/form-data; boundary=x"}});
    QCOMPARE(reply.status, 413);
    QCOMPARE(reply.json().object(),
             QJsonObject({{QStringLiteral("success"), false},
                          {QStringLiteral("error"),
                           QStringLiteral("The file is larger than the 16777216 bytes the parser takes")}}));
    restAnswers();
}

HL_REGISTER_TEST(SpreadsheetServiceTest);

#include "tst_spreadsheet_service.moc"
