/*
 * Runs SupabaseDocumentProcessor against a local backend, with fake HTTP servers standing in for
 * document parsing, spreadsheet parsing and embeddings. Each test sets the fakes' answers, waits
 * for one file to be processed, and then compares what is left behind: the file row, the chunk
 * rows, the stored objects, the reported statuses and the printed lines. init() must have pointed
 * the shared endpoint objects at the new fakes and created the user and space before processor()
 * is first called, because the processor is built from them on demand. The status list and the
 * endpoint objects belong to the test object and outlive a single test.
 */
#include "features/ai/services/document_service_endpoints.h"
#include "features/ai/services/embedding_service.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/ai/services/supabase_document_processor.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/doc_fakes/fake_document_parse_server.h"
#include "support/doc_fakes/fake_excel_parser_server.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using hl::PickedFile;
using hl::test::FormPart;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// Stored as the backend key and expected by the fake parser, so the two have to agree.
// aPdfBecomesChunkRows() also searches the printed lines for it.
const QString upstageKey = QStringLiteral("up-secret");

// The start of a real PDF: the processor never reads it, it only passes the bytes on.
const QByteArray pdfBytes = QByteArrayLiteral("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");

// Repeats the word 150 times with single spaces: "alpha" gives 150 × 6 - 1 = 899 characters. In
// aPdfBecomesChunkRows() a page of this size still makes just one chunk.
QString longPage(const QString &word)
{
    return QString(word + u' ').repeated(150).trimmed();
}

struct FileRow
{
    QString status;
    int chunks = -1;
    QString fileName;
    QString extension;
};

std::optional<FileRow> fileRow(const QString &fileId)
{
    const auto rows = LocalBackend::instance().sql(
        QStringLiteral(
            "select status, chunks_count, file_name, file_ext from public.space_files where file_id = $1"),
        {fileId});
    if (rows.isEmpty())
        return std::nullopt;
    return FileRow{rows[0][0], rows[0][1].toInt(), rows[0][2], rows[0][3]};
}

// The table name is joined into the text because SQL cannot bind a name as a parameter; pass
// literals only.
qsizetype rowCount(const QString &table)
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select count(*) from public.") + table)
        .toLongLong();
}

// Lists the whole bucket, whichever user or space an object belongs to. Comparing with a
// one-element list therefore also shows that nothing was stored under another name.
QStringList storedObjects()
{
    QStringList names;
    for (const QStringList &row : LocalBackend::instance().sql(
             "select name from storage.objects where bucket_id = 'space_files' order by name"))
        names << row[0];
    return names;
}

// Returns a pointer into the list it is given, or null when no part has the name. Keep the form in
// a local variable while using the result; a pointer into a temporary list would dangle.
const FormPart *partNamed(const QList<FormPart> &form, const QString &name)
{
    const auto it =
        std::find_if(form.begin(), form.end(), [&name](const FormPart &part) { return part.name == name; });
    return it == form.end() ? nullptr : &*it;
}

} // namespace

class DocumentProcessorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Brings the backend to a known state, stores the keys, starts the fakes and directs the
    // endpoint objects to them, then signs the user in and creates the space. The endpoint objects
    // survive from test to test, so their addresses must be set again for each new fake.
    void init()
    {
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openai"), QStringLiteral("sk-embeddings"));
        hl::test::setBackendKey(QStringLiteral("upstage"), upstageKey);
        m_parser = std::make_unique<hl::test::FakeDocumentParseServer>();
        m_parser->setExpectedKey(upstageKey);
        m_excel = std::make_unique<hl::test::FakeExcelParserServer>();
        m_embeddings = std::make_unique<hl::test::FakeEmbeddingsServer>();
        m_documentServices->setUpstageBaseUrl(m_parser->baseUrl());
        m_documentServices->setExcelParserBaseUrl(m_excel->baseUrl());
        m_llmEndpoints->setBaseUrl(hl::llm::LlmService::OpenAI, m_embeddings->baseUrl());
        m_user = std::make_unique<SignedInUser>(QStringLiteral("alice@example.com"));
        m_space = m_user->createSpace(QStringLiteral("Library"));
        // One test object runs all the tests, so statuses from the test before would still be in
        // the list.
        m_statuses.clear();
    }

    // The processor and the fakes are made anew for each test's user and space.
    void cleanup()
    {
        // The processor goes first, as it was built with the user's client. If it were kept,
        // processor() would hand the next test one bound to the old user and space.
        m_processor.reset();
        m_user.reset();
    }

    void aPdfBecomesChunkRows()
    {
        m_parser->setAnswer(hl::test::FakeDocumentParseServer::pages({longPage("alpha"), longPage("beta")}));
        hl::test::ConsoleCapture console;

        const QString fileId = hl::test::waitFor(processor().processDocumentWithUpstage(
            PickedFile{QStringLiteral("report.PDF"), pdfBytes, std::nullopt}, statusSink(), m_space));

        const QList<FormPart> form = m_parser->lastForm();
        const FormPart *document = partNamed(form, "document");
        // QVERIFY leaves the test on failure, so the pointer is not dereferenced below when the
        // part is missing.
        QVERIFY(document);
        // The form carries a fixed base name with the picked file's extension, case kept. The
        // upper-case PDF must still be recognised as application/pdf.
        QCOMPARE(document->fileName, QStringLiteral("document.PDF"));
        QCOMPARE(document->contentType, QByteArray("application/pdf"));
        QCOMPARE(document->data, pdfBytes);
        QCOMPARE(partNamed(form, "ocr")->data, QByteArray("force"));
        QCOMPARE(partNamed(form, "base64_encoding")->data, QByteArray("['table']"));
        QCOMPARE(partNamed(form, "model")->data, QByteArray("document-parse"));
        QCOMPARE(partNamed(form, "output_formats")->data, QByteArray("['text', 'markdown']"));
        const hl::test::RecordedRequest request = m_parser->requests().last();
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept-Charset"), QByteArray("utf-8"));

        const auto row = fileRow(fileId);
        QVERIFY(row);
        QCOMPARE(row->status, QStringLiteral("processed"));
        QCOMPARE(row->extension, QStringLiteral("PDF"));
        QCOMPARE(row->fileName, QStringLiteral("report.PDF"));
        QCOMPARE(row->chunks, 2);
        // The ->> operator yields text, so the index is cast to int; sorted as text, 10 would come
        // before 2.
        const auto chunks =
            LocalBackend::instance().sql("select content, metadata->>'file_name', metadata->>'content_type', "
                                         "file_id from public.space_documents "
                                         "where space_id = $1 order by (metadata->>'chunk_index')::int",
                                         {m_space});
        QCOMPARE(chunks.size(), 2);
        QVERIFY(chunks[0][0].startsWith(QLatin1String("(page: 1) alpha alpha")));
        QVERIFY(chunks[1][0].startsWith(QLatin1String("(page: 2) beta")));
        QCOMPARE(chunks[1][1], QStringLiteral("report.PDF"));
        QCOMPARE(chunks[1][2], QStringLiteral("document"));
        QCOMPARE(chunks[1][3], fileId);
        QCOMPARE(storedObjects(), QStringList{m_user->storageIdOf(m_space) + u'/' + fileId});

        // The whole list is compared, so this also fixes the order of the work: text is extracted
        // first, the file is stored next, and only then is the text split and embedded. The
        // failure tests build on that order.
        QCOMPARE(m_statuses,
                 QStringList({"문서 텍스트 추출 중... - report.PDF", "Storage 업로드 중... - report.PDF",
                              "문서 임베딩 생성 중... - report.PDF", "텍스트 청크 분할 중...",
                              "2개 청크로 분할 완료", "임베딩 생성 중... (1/2)", "임베딩 생성 중... (2/2)",
                              "벡터 데이터 저장 중...", "파일 정보 업데이트 중...", "처리 완료!"}));
        const QStringList lines = console.lines();
        QVERIFY(lines.contains(u"📂 파일 ID 생성: " + fileId));
        QVERIFY(lines.contains(u"✅ 파일 업로드 성공: " + fileId));
        QVERIFY(lines.contains(QStringLiteral("✅ 처리 완료!")));
        QCOMPARE(lines.count(QString(38, u'/')), 2);
        QVERIFY(!lines.join(u'\n').contains(upstageKey));
    }

    void aSpreadsheetGoesToItsOwnParser()
    {
        m_excel->setText(QStringLiteral("Sheet1\nname,amount\napples,3\n") + longPage("row"));
        // The space after \x04 ends the escape; a hex digit there would be read as part of it.
        const QByteArray workbook = QByteArrayLiteral("PK\x03\x04 workbook bytes");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("picked.xlsx"));
        QFile local(path);
        QVERIFY(local.open(QIODevice::WriteOnly) && local.write(workbook) == workbook.size());
        local.close();

        // Only a path is given, so the bytes must be read from disk. The names differ on purpose:
        // the parser must receive table.xlsx from the picked file, not picked.xlsx from the path.
        const QString fileId = hl::test::waitFor(processor().processDocumentWithUpstage(
            PickedFile{QStringLiteral("table.xlsx"), std::nullopt, path}, statusSink(), m_space));

        QCOMPARE(m_parser->requests().size(), 0);
        const QList<FormPart> form = m_excel->lastForm();
        const FormPart *file = partNamed(form, "file");
        QVERIFY(file);
        QCOMPARE(file->fileName, QStringLiteral("table.xlsx"));
        QCOMPARE(file->contentType,
                 QByteArray("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        QCOMPARE(file->data, workbook);
        QCOMPARE(m_excel->requests().last().header("Accept"), QByteArray("application/json"));
        // The parser serves signed-in users: it is asked as the user whose space takes the file.
        QCOMPARE(m_excel->requests().last().header("Authorization"),
                 "Bearer " + m_user->accessToken().toUtf8());
        QCOMPARE(m_statuses.first(), QStringLiteral("Excel 파일 텍스트 추출 중... - table.xlsx"));
        const auto row = fileRow(fileId);
        QVERIFY(row);
        QCOMPARE(row->status, QStringLiteral("processed"));
        // How many chunks the text makes is left open; the row only has to agree with the number
        // stored.
        QCOMPARE(row->chunks, int(rowCount("space_documents")));
        QVERIFY(row->chunks >= 1);
        // 13 characters are "Sheet1", the line feed and "name,a" (6 + 1 + 6). Unlike a parsed PDF,
        // the content starts with no page prefix.
        QCOMPARE(LocalBackend::instance()
                     .sqlValue("select content from public.space_documents order by "
                               "(metadata->>'chunk_index')::int limit 1")
                     .left(13),
                 QStringLiteral("Sheet1\nname,a"));
    }

    // Each row fails before any text is ready to embed. The spreadsheet rows follow the choice of
    // message: an error field in the answer is quoted (bad sheet), an empty object with 503 falls
    // back to the HTTP reason phrase, and a 200 answer with success false and no error gives the
    // general message. A figure alone counts as no text, and that row expects no error line.
    void failuresLeaveAnErrorRow_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("parseStatus");   // 0: the parse succeeds with the answer below
        QTest::addColumn<QByteArray>("answer"); // document-parse answer, or spreadsheet parser body
        QTest::addColumn<bool>("withUpstageKey");
        QTest::addColumn<QString>("printed"); // the line the failure prints; empty when none

        QTest::newRow("parse refused")
            << "a.pdf" << 500 << QByteArray() << true << "문서 처리 오류: Upstage API 호출 실패: 500";
        QTest::newRow("no key") << "a.pdf" << 0 << QByteArray(R"({"elements": []})") << false
                                << "문서 처리 오류: Upstage API key not available";
        QTest::newRow("nothing readable")
            << "a.docx" << 0
            << QByteArray(R"({"elements": [{"category": "figure", "content": {"text": "x"}, "page": 1}]})")
            << true << "";
        QTest::newRow("spreadsheet unsuccessful")
            << "t.xlsx" << 200 << QByteArray(R"({"success": false})") << true
            << "문서 처리 오류: 알 수 없는 오류가 발생했습니다.";
        QTest::newRow("spreadsheet refused")
            << "t.xls" << 422 << QByteArray(R"({"error": "bad sheet"})") << true
            << "문서 처리 오류: Excel Parser API 오류 (422): bad sheet";
        QTest::newRow("spreadsheet reason")
            << "t.xls" << 503 << QByteArray("{}") << true
            << "문서 처리 오류: Excel Parser API 오류 (503): Service Unavailable";
    }

    void failuresLeaveAnErrorRow()
    {
        QFETCH(QString, fileName);
        QFETCH(int, parseStatus);
        QFETCH(QByteArray, answer);
        QFETCH(bool, withUpstageKey);
        QFETCH(QString, printed);
        // Matches .xls and .xlsx alike.
        const bool spreadsheet = fileName.contains(QLatin1String(".xls"));
        if (spreadsheet) {
            m_excel->setAnswer(parseStatus, answer);
        } else {
            m_parser->refuse(parseStatus);
            m_parser->setAnswer(QJsonDocument::fromJson(answer).object());
        }
        if (!withUpstageKey)
            hl::test::setBackendKey(QStringLiteral("upstage"), QString());
        hl::test::ConsoleCapture console;

        const QString fileId = hl::test::waitFor(processor().processDocumentWithUpstage(
            PickedFile{fileName, QByteArray("content"), std::nullopt}, statusSink(), m_space));

        // A failure does not come out as an exception: the call still returns a file id, and the
        // row under that id carries the error. The file itself is stored even though its text
        // could not be used.
        const auto row = fileRow(fileId);
        QVERIFY(row);
        QCOMPARE(row->status, QStringLiteral("error"));
        QCOMPARE(row->chunks, 0);
        QCOMPARE(rowCount("space_files"), 1);
        QCOMPARE(rowCount("space_documents"), 0);
        QCOMPARE(storedObjects(), QStringList{m_user->storageIdOf(m_space) + u'/' + fileId});
        QCOMPARE(m_embeddings->requests().size(), 0);
        const QStringList lines = console.lines();
        if (!printed.isEmpty())
            QVERIFY2(lines.contains(printed), qPrintable(lines.join(u'\n')));
        else
            QVERIFY2(!lines.join(u'\n').contains(QStringLiteral("문서 처리 오류")),
                     qPrintable(lines.join(u'\n')));
    }

    void anAnswerInAnotherCharsetIsReadInIt()
    {
        // "café" in Latin-1 is no UTF-8: the declared character set decides.
        m_parser->setRawAnswer(
            "application/json; charset=ISO-8859-1",
            QByteArrayLiteral("{\"elements\": [{\"category\": \"paragraph\", \"content\": "
                              "{\"markdown\": \"caf\xe9\", \"text\": \"\"}, \"page\": 1}]}"));

        const QString fileId = hl::test::waitFor(processor().processDocumentWithUpstage(
            PickedFile{QStringLiteral("menu.pdf"), pdfBytes, std::nullopt}, statusSink(), m_space));

        QCOMPARE(fileRow(fileId)->status, QStringLiteral("processed"));
        // The text field of the answer is empty, so the chunk has to come from the markdown field.
        QCOMPARE(LocalBackend::instance().sqlValue("select content from public.space_documents"),
                 QStringLiteral("(page: 1) caf\u00e9"));
    }

    // Here parsing succeeds and the failure comes once the file is already stored. Handling it
    // stores the file again, which leaves two objects but a single row; failures during parsing
    // leave one object. The returned id belongs to the error row and to one of the two objects.
    void aFailureAfterTheUploadStoresTheFileAgain()
    {
        m_parser->setAnswer(hl::test::FakeDocumentParseServer::pages({QStringLiteral("text")}));
        hl::test::setBackendKey(QStringLiteral("openai"), QString()); // embedding cannot start

        const QString fileId = hl::test::waitFor(processor().processDocumentWithUpstage(
            PickedFile{QStringLiteral("a.txt"), QByteArray("text"), std::nullopt}, statusSink(), m_space));

        QCOMPARE(storedObjects().size(), 2);
        QCOMPARE(rowCount("space_files"), 1);
        QCOMPARE(fileRow(fileId)->status, QStringLiteral("error"));
        QVERIFY(storedObjects().contains(m_user->storageIdOf(m_space) + u'/' + fileId));
    }

    void aFileWithoutDataFails()
    {
        QString message;
        // Called directly, the upload throws, where processDocumentWithUpstage() records an error
        // row. If nothing were thrown, the message would stay empty and the comparison below would
        // fail.
        try {
            hl::test::waitFor(processor().uploadFileToStorage(
                PickedFile{QStringLiteral("ghost.pdf"), std::nullopt, std::nullopt}));
        } catch (const hl::AppException &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("파일 업로드 실패: 파일 데이터를 찾을 수 없습니다"));
        QCOMPARE(storedObjects(), QStringList());
    }

    // Builds its own processor because processor() always passes a vector store. The file is
    // stored once, not twice as in aFailureAfterTheUploadStoresTheFileAgain(), and the empty
    // status callback must be accepted too.
    void withoutAVectorStoreEveryDocumentIsAnErrorRow()
    {
        m_parser->setAnswer(hl::test::FakeDocumentParseServer::pages({QStringLiteral("text")}));
        hl::SupabaseDocumentProcessor uploadOnly(m_user->client(), QStringLiteral("space_files"),
                                                 m_user->storageIdOf(m_space), nullptr, m_documentServices);

        const QString fileId = hl::test::waitFor(uploadOnly.processDocumentWithUpstage(
            PickedFile{QStringLiteral("a.pdf"), pdfBytes, std::nullopt}, {}, m_space));

        QCOMPARE(fileRow(fileId)->status, QStringLiteral("error"));
        QCOMPARE(storedObjects().size(), 1);
    }

    // The processor acts with bob's client but is given the storage id of the space that belongs
    // to m_user. The upload has to throw, and the bucket must stay empty, so an object written
    // before the error would also fail the test. No vector store is needed for a plain upload.
    void anotherUsersSpaceTakesNoFiles()
    {
        SignedInUser bob(QStringLiteral("bob@example.com"));
        hl::SupabaseDocumentProcessor intruder(bob.client(), QStringLiteral("space_files"),
                                               m_user->storageIdOf(m_space), nullptr, m_documentServices);
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(intruder.uploadFileToStorage(
                                                       PickedFile{"x.pdf", pdfBytes, std::nullopt})));
        QCOMPARE(storedObjects(), QStringList());
    }

private:
    // Builds the processor on the first call and returns the same one for the rest of the test;
    // cleanup() drops it. Call it only after init() has set the user and the space, since both are
    // fixed at that moment.
    hl::SupabaseDocumentProcessor &processor()
    {
        if (!m_processor) {
            auto store = std::make_shared<hl::SpaceVectorStoreService>(m_user->client(), m_embeddingService,
                                                                       m_llmEndpoints);
            m_processor = std::make_unique<hl::SupabaseDocumentProcessor>(
                m_user->client(), QStringLiteral("space_files"), m_user->storageIdOf(m_space), store,
                m_documentServices);
        }
        return *m_processor;
    }

    // The callback holds this and appends to m_statuses, so it must not be called after the test
    // object is gone.
    hl::SupabaseDocumentProcessor::StatusCallback statusSink()
    {
        return [this](const QString &status) {
            m_statuses << status;
        };
    }

    std::unique_ptr<hl::test::FakeEmbeddingsServer> m_embeddings;
    std::unique_ptr<hl::test::FakeDocumentParseServer> m_parser;
    std::unique_ptr<hl::test::FakeExcelParserServer> m_excel;
    std::shared_ptr<hl::DocumentServiceEndpoints> m_documentServices =
        std::make_shared<hl::DocumentServiceEndpoints>();
    std::shared_ptr<hl::llm::LlmEndpoints> m_llmEndpoints = std::make_shared<hl::llm::LlmEndpoints>();
    // Shares m_llmEndpoints, so the address set in init() also applies to this service. Members
    // are initialised in the order of declaration, so the endpoints must stay above it.
    std::shared_ptr<hl::EmbeddingService> m_embeddingService =
        std::make_shared<hl::EmbeddingService>(m_llmEndpoints);
    std::unique_ptr<SignedInUser> m_user;
    std::unique_ptr<hl::SupabaseDocumentProcessor> m_processor;
    QString m_space;
    QStringList m_statuses;
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included below, after the
// complete class.
HL_REGISTER_TEST(DocumentProcessorTest);
#include "tst_document_processor.moc"
