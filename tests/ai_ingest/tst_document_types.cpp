/*
 * Checks how a file name decides a file's kind and content type, how file ids are built, and how
 * an analysis reply turns into text labelled with page numbers. Two of the tests run on tables: Qt
 * Test calls the slot ending in _data first and then runs the slot of the same name once for each
 * row. The functions get their input from memory, so no server or provider has to be set up.
 */
#include "features/ai/services/document_file_types.h"
#include "features/ai/services/supabase_document_processor.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

class DocumentTypesTest : public QObject
{
    Q_OBJECT private Q_SLOTS : void filesAreSortedByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("excel");
        QTest::addColumn<QByteArray>("contentType");
        // The extension keeps the case it was written in, so the content type has to be found from
        // PDF as well as from pdf.
        QTest::newRow("upper-case pdf") << "report.PDF"
                                        << "PDF" << true << false << QByteArray("application/pdf");
        QTest::newRow("last dot counts") << "a.tar.hwpx"
                                         << "hwpx" << true << false << QByteArray("application/x-hwpx");
        QTest::newRow("workbook") << "table.xlsx"
                                  << "xlsx" << true << true
                                  << QByteArray(
                                         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        // A workbook counts as a document too, so both flags are true; testing for documents alone
        // does not tell the two apart.
        QTest::newRow("old workbook") << "T.XLS"
                                      << "XLS" << true << true << QByteArray("application/vnd.ms-excel");
        QTest::newRow("slides")
            << "deck.pptx"
            << "pptx" << true << false
            << QByteArray("application/vnd.openxmlformats-officedocument.presentationml.presentation");
        QTest::newRow("text") << "notes.txt"
                              << "txt" << true << false << QByteArray("text/plain");
        // Without a dot the whole name comes back as the extension. README matches no known type
        // and ends up with the generic content type.
        QTest::newRow("no dot") << "README"
                                << "README" << false << false << QByteArray("application/octet-stream");
        QTest::newRow("image") << "photo.png"
                               << "png" << false << false << QByteArray("application/octet-stream");
    }

    void filesAreSortedByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(bool, document);
        QFETCH(bool, excel);
        QFETCH(QByteArray, contentType);
        // The content is a single byte and there is no path, so the kind can only come from the
        // name.
        const hl::PickedFile file{name, QByteArray("x"), std::nullopt};
        QCOMPARE(hl::DocumentFileTypes::extensionOf(name), extension);
        QCOMPARE(hl::SupabaseDocumentProcessor::isDocumentFile(file), document);
        QCOMPARE(hl::SupabaseDocumentProcessor::isExcelFile(file), excel);
        QCOMPARE(hl::DocumentFileTypes::contentType(extension), contentType);
        // This lookup knows workbooks only: pdf gives application/pdf above but the generic type
        // here.
        QCOMPARE(hl::DocumentFileTypes::excelContentType(extension),
                 excel ? contentType : QByteArray("application/octet-stream"));
    }

    void fileIdsDifferByTimeAndShareTheNameHash()
    {
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        const QString first = hl::SupabaseDocumentProcessor::getFileId(12345);
        // Lets the millisecond clock move on before the second id is made: with start at 1000 the
        // loop ends at 1002 at the earliest.
        while (QDateTime::currentMSecsSinceEpoch() <= start + 1) {
        }
        const QString second = hl::SupabaseDocumentProcessor::getFileId(12345);
        QVERIFY(first != second);
        // Takes everything after the first underscore, so an id with a further part would fail
        // here too.
        QCOMPARE(first.section(u'_', 1), QStringLiteral("12345"));
        QCOMPARE(second.section(u'_', 1), QStringLiteral("12345"));
        // toLongLong() gives 0 for text that is not a number, so this also rejects such a prefix.
        QVERIFY(first.section(u'_', 0, 0).toLongLong() > 0);
    }

    void analysisResultsBecomePagedText_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("text"); // "<none>" for no text
        // Figure and footer are dropped although both have text. The paragraph's markdown is
        // blank, so its text is used instead, trimmed from " Hi " to "Hi".
        QTest::newRow("figures and footers left out")
            << QByteArray(
                   R"json({"elements": [ )json"
                   R"json({"category": "figure", "content": {"markdown": "![x](y)", "text": "fig"}, "page": 1}, )json"
                   R"json({"category": "footer", "content": {"markdown": "p. 1", "text": "p. 1"}, "page": 1}, )json"
                   R"json({"category": "paragraph", "content": {"markdown": "   ", "text": " Hi "}, "page": 3}]})json")
            << "(page: 3) Hi";
        QTest::newRow("markdown first, joined by a blank line")
            << QByteArray(
                   R"json({"elements": [ )json"
                   R"json({"category": "heading1", "content": {"markdown": "# Title", "text": "Title"}, "page": 1}, )json"
                   R"json({"category": "chart", "content": {"markdown": "chart", "text": "chart"}, "page": 1}, )json"
                   R"json({"category": "table", "content": {"markdown": "| a |", "text": "a"}, "page": 2}]})json")
            << "(page: 1) # Title\n\n(page: 2) | a |";
        QTest::newRow("no elements") << QByteArray(R"json({"api": "2.0"})json") << "<none>";
        // One paragraph has no content and the other only blanks; neither may leave a bare page
        // label behind.
        QTest::newRow("nothing usable")
            << QByteArray(
                   R"json({"elements": [ )json"
                   R"json({"category": "paragraph", "page": 1}, )json"
                   R"json({"category": "paragraph", "content": {"markdown": "", "text": "  "}, "page": 2}]})json")
            << "<none>";
    }

    void analysisResultsBecomePagedText()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, text);
        // A typo in a row's JSON would parse to an empty object, and the row would then act like
        // the one without elements.
        const std::optional<QString> extracted =
            hl::SupabaseDocumentProcessor::_extractTextFromAnalysisResult(
                QJsonDocument::fromJson(result).object());
        QCOMPARE(extracted.value_or(QStringLiteral("<none>")), text);
    }
};

HL_REGISTER_TEST(DocumentTypesTest);
#include "tst_document_types.moc"
