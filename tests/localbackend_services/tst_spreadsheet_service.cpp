// The local backend's spreadsheet parser, through the app's own client: .xlsx made here with
// libzip, a small .xls from the support folder, and files that are no workbook.
#include "base/error/app_exception.h"
#include "features/ai/services/excel_parser_client.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/spreadsheets/xlsx_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

using hl::test::LocalBackend;

using Sheets = QList<QPair<QString, QByteArray>>;

namespace {

QString parse(const QString &name, const QByteArray &bytes)
{
    const hl::ExcelParserClient client(
        QUrl(LocalBackend::instance().url().toString() + QStringLiteral("/spreadsheet")));
    const hl::PickedFile file{.name = name, .bytes = bytes, .path = std::nullopt};
    return hl::test::waitFor(client.extractText(file)).value_or(QStringLiteral("<none>"));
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
};

void SpreadsheetServiceTest::initTestCase()
{
    LocalBackend::instance();
}

void SpreadsheetServiceTest::readsXlsx_data()
{
    QTest::addColumn<Sheets>("sheets");
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QString>("text");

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
    QTest::newRow("skipped columns stay empty cells, empty rows go")
        << QList<QPair<QString,
                       QByteArray>>{{QStringLiteral("S"),
                                     "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
                                     "<row r=\"2\"></row>"
                                     "<row r=\"3\"><c r=\"B3\"><v>5</v></c></row>"}}
        << QStringList{} << QStringLiteral("## S\n1\t\t3\n\t5");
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

    QTest::newRow("plain text") << QByteArray("name,score\nann,3\n");
    QTest::newRow("a zip without a workbook")
        << hl::test::xlsxArchive({{QStringLiteral("readme.txt"), QByteArray("hello")}});
    QTest::newRow("a cut-off compound document")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 garbage", 17);
}

void SpreadsheetServiceTest::refusesWhatIsNoWorkbook()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(refusalOf(QStringLiteral("book.xlsx"), bytes),
             QStringLiteral("Excel Parser API 오류 (422): The file is not an Excel workbook"));
}

HL_REGISTER_TEST(SpreadsheetServiceTest);

#include "tst_spreadsheet_service.moc"
