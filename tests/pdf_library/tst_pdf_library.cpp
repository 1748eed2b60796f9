/*
 * Runs the PDF library end to end: a picked file is parsed, stored, split into chunks, embedded,
 * searched, moved and deleted. The database and storage are those of the local backend, while
 * document parsing and embeddings are answered by fakes. Before each test the backend is emptied,
 * the fakes are started, Alice is signed in and her providers are pointed at the fakes, in that
 * order. The tests then drive a view model or the repository and read tables and bucket by SQL, so
 * a result is checked where it is kept and not only in the view model's state.
 */
#include "backend/auth/auth_client.h"
#include "base/error/app_exception.h"
#include "base/state/provider_container.h"
#include "base/state/subscription.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/notes/repo/pdf_vector_repository.h"
#include "features/notes/services/pdf_utils.h"
#include "features/notes/view_models/pdf_view_model.h"
#include "features/pdfviewer/models/pdf_object_path.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/doc_fakes/fake_document_parse_server.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/pdf/sample_pdf.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

using hl::PdfProcessingStatus;
using hl::PickedFile;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// Used both as the backend's parse key and as the key the fake parser expects, so the two have to
// stay the same.
const QString upstageKey = QStringLiteral("up-secret");

// Has no owner filter, so it sees the objects of both users. The order by name makes the list
// comparable as a whole, and an empty bucket gives an empty list.
QStringList storedPdfObjects()
{
    QStringList names;
    for (const QStringList &row : LocalBackend::instance().sql(
             "select name from storage.objects where bucket_id = 'pdf-documents' order by name"))
        names << row[0];
    return names;
}

// The count arrives as text and is turned into a number. A PDF that is deleted or was never stored
// in chunks gives 0.
int chunkRows(const QString &pdfId)
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select count(*) from public.pdf_vectors where pdf_id = $1"), {pdfId})
        .toInt();
}

// Columns by index: 0 status, 1 chunk count, 2 error message, 3 file name. A null count reads as
// -1 and a null error as empty text. A missing row gives an empty list, which is how the tests see
// a deletion; reading it with value() then yields empty text instead of failing on the index.
QStringList documentRow(const QString &pdfId)
{
    const auto rows = LocalBackend::instance().sql(
        QStringLiteral(
            "select status, coalesce(chunks_count, -1)::text, coalesce(error_message, ''), file_name "
            "from public.pdf_documents where id = $1"),
        {pdfId});
    return rows.isEmpty() ? QStringList() : rows[0];
}

// Has neither filter nor order, so it means something only while the table holds exactly one
// document. It is needed after a failed upload, which returns no id.
QString onlyDocumentId()
{
    return LocalBackend::instance().sqlValue(QStringLiteral("select id from public.pdf_documents"));
}

} // namespace

class PdfLibraryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so rows share no
    // stored files.
    void init()
    {
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openai"), QStringLiteral("sk-embeddings"));
        hl::test::setBackendKey(QStringLiteral("upstage"), upstageKey);
        m_parser = std::make_unique<hl::test::FakeDocumentParseServer>();
        m_parser->setExpectedKey(upstageKey);
        // These texts, not the bytes of the uploaded file, are what the fake gives back as the
        // parse result. The twenty pages match the page count of samplePdfFile().
        m_parser->setAnswer(hl::test::FakeDocumentParseServer::pages(hl::test::samplePageTexts(20)));
        m_embeddings = std::make_unique<hl::test::FakeEmbeddingsServer>();
        m_alice = std::make_unique<SignedInUser>(QStringLiteral("alice@example.com"));
        // Comes last because it needs both the signed-in user and the running fakes.
        pointAtFakes(*m_alice);
    }

    // The users go first, while the fakes their providers point at still exist. The fakes stay
    // until the next init() replaces them. In tests without Bob his pointer is null and the reset
    // does nothing.
    void cleanup()
    {
        m_bob.reset();
        m_alice.reset();
    }

    // The whole way of a 20-page PDF into the library, its search, and its removal.
    void aPdfIsStoredSearchedOnlyByItsOwnerAndDeleted()
    {
        hl::PdfViewModel *upload = alicesUpload(QStringLiteral("upload-1"));
        const std::optional<QString> pdfId = hl::test::waitFor(
            upload->processPickedPdf(samplePdfFile(QStringLiteral("분기 보고서.pdf"))), 30000);
        // On failure this prints the reason the view model recorded, since the missing id alone
        // tells nothing.
        QVERIFY2(pdfId, qPrintable(upload->state().errorMessage.value_or(QString())));
        QCOMPARE(upload->state().status, PdfProcessingStatus::completed);
        QCOMPARE(upload->state().progress, 1.0);
        QCOMPARE(upload->state().pdfId, pdfId);

        const QStringList row = documentRow(*pdfId);
        QCOMPARE(row.value(0), QStringLiteral("completed"));
        QCOMPARE(row.value(3), QStringLiteral("분기 보고서.pdf"));
        const int chunks = chunkRows(*pdfId);
        // More than one chunk is needed for the search below to have something to choose from.
        QVERIFY(chunks > 1);
        QCOMPARE(row.value(1).toInt(), chunks);
        // Compares the whole bucket listing, so a stray second object would fail here too.
        QCOMPARE(storedPdfObjects(),
                 QStringList{hl::pdfObjectPath(m_alice->userId(), QStringLiteral("분기 보고서.pdf"))});

        const auto repository = m_alice->providers().read(hl::pdfVectorRepositoryProvider);
        // The query is the text of one sample page, so the best hit has to be the chunk with that
        // page's words. The checks after it also bound the result at five hits.
        const QList<QJsonObject> hits =
            hl::test::waitFor(repository->searchSimilarContent(*pdfId, hl::test::samplePageText(15)));
        QVERIFY(!hits.isEmpty());
        QVERIFY(hits.size() <= 5);
        QVERIFY(hits.first().value(u"content").toString().contains(QStringLiteral("zebra crossing")));
        QVERIFY(hits.first().contains(u"chunk_index"));

        m_bob = std::make_unique<SignedInUser>(QStringLiteral("bob@example.com"));

        // Bob has a provider container of his own, so his endpoints are set separately from
        // Alice's.
        pointAtFakes(*m_bob);
        const auto bobs = m_bob->providers().read(hl::pdfVectorRepositoryProvider);
        // For a stranger, search and listing give empty results and no error, even when Alice's
        // own ids are passed in. Deleting is different and throws.
        QCOMPARE(hl::test::waitFor(bobs->searchSimilarContent(*pdfId, hl::test::samplePageText(15))).size(),
                 0);
        QCOMPARE(hl::test::waitFor(bobs->getUserPdfs(m_alice->userId())).size(), 0);
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(bobs->deletePdf(*pdfId)));
        // A refused delete must leave no partial effect: the chunk count is the one from before,
        // and the file is still in the bucket.
        QCOMPARE(chunkRows(*pdfId), chunks);
        QCOMPARE(storedPdfObjects().size(), 1);

        QCOMPARE(hl::test::waitFor(repository->getUserPdfs(m_alice->userId())).size(), 1);
        // Deleting has to clear three places, and each is checked below: the chunk rows, the
        // document row and the stored object.
        QVERIFY(hl::test::waitFor(upload->deletePdf(*pdfId)));
        QCOMPARE(chunkRows(*pdfId), 0);
        QVERIFY(documentRow(*pdfId).isEmpty());
        QCOMPARE(storedPdfObjects(), QStringList());
    }

    // Each row is a pair of names that a careless mapping to storage paths would fold into one. If
    // each Hangul letter became an underscore, "가나다 .pdf" and "라마바 .pdf" would both end as "___
    // .pdf".
    void objectPathsKeepNamesApart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("hangul names of one length")
            << QStringLiteral("가나다 .pdf") << QStringLiteral("라마바 .pdf");
        // Here the second name is literally what the first would become by such a replacement.
        QTest::newRow("a name and its replaced form")
            << QStringLiteral("보고서.pdf") << QStringLiteral("___.pdf");
        // Each of these letters takes two QChars. The pairs share their first half and differ only
        // in the second, so a mapping has to keep both halves.
        QTest::newRow("letters outside the BMP") << QStringLiteral("😀.pdf") << QStringLiteral("😁.pdf");
        QTest::newRow("case") << QStringLiteral("Report.pdf") << QStringLiteral("report.pdf");
        // Storage takes the blank alone of the white-space characters in a name.
        QTest::newRow("tab and line feed") << QStringLiteral("a\tb.pdf") << QStringLiteral("a\nb.pdf");
    }

    void objectPathsKeepNamesApart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const auto repository = m_alice->providers().read(hl::pdfVectorRepositoryProvider);
        const QString firstUrl =
            hl::test::waitFor(repository->uploadPdfToStorage(first, pdfFile(first), m_alice->userId()));
        const QString secondUrl =
            hl::test::waitFor(repository->uploadPdfToStorage(second, pdfFile(second), m_alice->userId()));
        // Different URLs alone would not prove two files, so the objects are counted as well.
        QVERIFY(firstUrl != secondUrl);
        QCOMPARE(storedPdfObjects().size(), 2);
        for (const QString &path : storedPdfObjects()) {
            // The user id stands twice: as the folder, then as the prefix of the object name.
            QVERIFY(path.startsWith(m_alice->userId() + u'/' + m_alice->userId() + u'_'));
            // Every character must have a code from 32 to 127, so neither control characters nor
            // raw Hangul reach the path.
            for (const QChar c : path)
                QVERIFY2(c.unicode() < 128 && c.unicode() >= 32, qPrintable(path));
        }
        // The path read back out of the URL must equal the one computed from user id and name.
        QCOMPARE(hl::pdfObjectPathOfUrl(firstUrl), hl::pdfObjectPath(m_alice->userId(), first));
    }

    // One user and one name give one path, so the second upload meets an existing object and must
    // throw instead of replacing it.
    void theSameNameTwiceIsRefused()
    {
        const auto repository = m_alice->providers().read(hl::pdfVectorRepositoryProvider);
        const QString name = QStringLiteral("요약.pdf");
        hl::test::waitFor(repository->uploadPdfToStorage(name, pdfFile(name), m_alice->userId()));
        try {
            hl::test::waitFor(repository->uploadPdfToStorage(name, pdfFile(name), m_alice->userId()));
            QFAIL("a second upload of one name went through");
        } catch (const hl::AppException &error) {
            // Only the prefix is compared, because the rest of the message comes from the failure
            // underneath.
            QVERIFY2(error.message().startsWith(QStringLiteral("파일 업로드 실패: Exception: ")),
                     qPrintable(error.message()));
        }
    }

    void aFileWithoutDataIsRefused()
    {
        const auto repository = m_alice->providers().read(hl::pdfVectorRepositoryProvider);
        try {
            // Both optional members are left empty, so there is nothing to read the file's content
            // from.
            const PickedFile empty{QStringLiteral("x.pdf"), std::nullopt, std::nullopt};
            hl::test::waitFor(
                repository->uploadPdfToStorage(QStringLiteral("x.pdf"), empty, m_alice->userId()));
            QFAIL("a file without data was uploaded");
        } catch (const hl::AppException &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("파일 업로드 실패: Exception: 파일 데이터를 읽을 수 없습니다"));
        }
        QCOMPARE(storedPdfObjects(), QStringList());
    }

    // A failed store removes its upload and marks the row; "다시 시도" then runs it again for real.
    void aFailedStoreLeavesNoFileAndRetryStoresIt()
    {
        // The refusal stays in force until refuse(0, {}) below, so the first run fails at
        // embedding, after the parse has succeeded.
        m_embeddings->refuse(500, QStringLiteral("overloaded"));
        hl::PdfViewModel *upload = alicesUpload(QStringLiteral("upload-2"));
        const QString name = QStringLiteral("실패할 문서.pdf");
        // A failed run ends in an empty result and an error state; it does not throw.
        QCOMPARE(hl::test::waitFor(upload->processPickedPdf(samplePdfFile(name)), 30000), std::nullopt);

        QCOMPARE(upload->state().status, PdfProcessingStatus::error);
        QCOMPARE(upload->state().message, QStringLiteral("처리 실패"));
        // The message names chunk 1, so the run stopped at the first embedding.
        QVERIFY2(upload->state().errorMessage->startsWith(
                     QStringLiteral("Exception: 청크 1 임베딩 생성 실패: Exception: ")),
                 qPrintable(*upload->state().errorMessage));
        QCOMPARE(storedPdfObjects(), QStringList());
        const QString failedId = onlyDocumentId();
        QCOMPARE(documentRow(failedId).value(0), QStringLiteral("error"));
        // The row keeps the same text as the view model's state.
        QCOMPARE(documentRow(failedId).value(2), *upload->state().errorMessage);
        QCOMPARE(chunkRows(failedId), 0);
        QVERIFY(upload->canRetry());

        m_embeddings->refuse(0, {});
        // retry() takes no file, so the view model works from what the failed run left in it. The
        // upload uses the same name again, which storage would refuse if the first object were
        // still there.
        const std::optional<QString> pdfId = hl::test::waitFor(upload->retry(), 30000);
        QVERIFY(pdfId);
        QCOMPARE(upload->state().status, PdfProcessingStatus::completed);
        QCOMPARE(upload->state().errorMessage, std::nullopt);
        QCOMPARE(storedPdfObjects().size(), 1);
        QVERIFY(chunkRows(*pdfId) > 0);
    }

    // View models are keyed by upload id. The failing upload runs first, so its error has to
    // survive the other's success and must not show up in the other's state.
    void uploadsKeepTheirOwnState()
    {
        hl::PdfViewModel *failing = alicesUpload(QStringLiteral("upload-a"));
        hl::PdfViewModel *working = alicesUpload(QStringLiteral("upload-b"));
        const PickedFile empty{QStringLiteral("빈 파일.pdf"), std::nullopt, std::nullopt};
        hl::test::waitFor(failing->processPickedPdf(empty), 30000);
        QVERIFY(hl::test::waitFor(working->processPickedPdf(samplePdfFile(QStringLiteral("b.pdf"))), 30000));
        QCOMPARE(failing->state().status, PdfProcessingStatus::error);
        QCOMPARE(working->state().status, PdfProcessingStatus::completed);
        QCOMPARE(working->state().errorMessage, std::nullopt);
    }

    void progressRunsThroughTheStages()
    {
        // Four chunks: the text is split at paragraphs of about 900 characters.
        const QString paragraph = QString(QStringLiteral("garden soil water harvest ")).repeated(35);
        // Each page holds one paragraph of 26 × 35 = 910 characters, so four pages make four
        // chunks.
        m_parser->setAnswer(
            hl::test::FakeDocumentParseServer::pages({paragraph, paragraph, paragraph, paragraph}));
        hl::PdfViewModel *upload = alicesUpload(QStringLiteral("upload-p"));
        QList<double> progress;
        QStringList messages;
        // Watches the same id as the upload above. The subscription is declared after the two
        // lists its callback writes to, so it is destroyed before them.
        const hl::Subscription watch =
            m_alice->providers().watch(hl::pdfViewModelProvider(QStringLiteral("upload-p")), [&] {
                progress << upload->state().progress;
                messages << upload->state().message.value_or(QString());
            });
        QVERIFY(
            hl::test::waitFor(upload->processPickedPdf(samplePdfFile(QStringLiteral("four.pdf"))), 30000));
        // Progress is not monotonic: after 0.8 the embedding steps count up from 0.6, adding 0.2 ×
        // done / 4 for each chunk, which gives 0.65, 0.7, 0.75 and 0.8. Completion then sets 1.0.
        const QList<double> expected{0.1, 0.2, 0.4, 0.6, 0.8, 0.65, 0.7, 0.75, 0.8, 1.0};
        QCOMPARE(progress.size(), expected.size());
        // Compared with a tolerance, since values such as 0.65 have no exact binary form.
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(qAbs(progress[i] - expected[i]) < 1e-9, qPrintable(QString::number(progress[i])));
        // Entries 5 to 8 are the four embedding steps, in line with the progress values 0.65 to
        // 0.8.
        QCOMPARE(messages.mid(5, 4), (QStringList{QStringLiteral("AI 임베딩 생성 중... (1/4)"),
                                                  QStringLiteral("AI 임베딩 생성 중... (2/4)"),
                                                  QStringLiteral("AI 임베딩 생성 중... (3/4)"),
                                                  QStringLiteral("AI 임베딩 생성 중... (4/4)")}));
    }

    void withoutTheParseKeyTheUserIsTold()
    {
        // Overrides the key from init() before the upload begins.
        hl::test::setBackendKey(QStringLiteral("upstage"), QString());
        hl::PdfViewModel *upload = alicesUpload(QStringLiteral("upload-k"));
        QCOMPARE(hl::test::waitFor(upload->processPickedPdf(samplePdfFile(QStringLiteral("k.pdf"))), 30000),
                 std::nullopt);
        QCOMPARE(upload->state().status, PdfProcessingStatus::error);
        QCOMPARE(upload->state().errorMessage,
                 QStringLiteral("Exception: ") + hl::PdfUtils::missingKeyMessage);
        // The missing key is noticed before a request goes out, and nothing is stored either.
        QVERIFY(m_parser->requests().isEmpty());
        QCOMPARE(storedPdfObjects(), QStringList());
    }

    void signedOutNothingIsUploaded()
    {
        // The view model is fetched while Alice is still signed in, so it has to notice the
        // sign-out when the work starts.
        hl::PdfViewModel *upload = alicesUpload(QStringLiteral("upload-s"));
        hl::test::waitFor(m_alice->client().auth().signOut());
        // Signed out means the auth state has arrived and holds no user. A state without a value
        // yet does not count, hence the two conditions and the polling below.
        const auto signedOut = [this] {
            const auto auth = m_alice->providers().read(hl::authStateProvider);
            return auth.hasValue() && !auth.value().has_value();
        };
        QTRY_VERIFY(signedOut());
        const QString name = QStringLiteral("s.pdf");
        // Hands over ready text and so skips the parse. Progress stays at 0.0, below the 0.1 of
        // the first stage, which shows that the run was refused before it began.
        QCOMPARE(hl::test::waitFor(
                     upload->processPdfToVectorStore(QStringLiteral("text"), name, QString(), pdfFile(name))),
                 std::nullopt);
        QCOMPARE(upload->state().status, PdfProcessingStatus::error);
        QCOMPARE(upload->state().errorMessage, QStringLiteral("로그인이 필요합니다"));
        QCOMPARE(upload->state().progress, 0.0);
        QCOMPARE(storedPdfObjects(), QStringList());
    }

    void anAnswerWithoutTextIsReported()
    {
        // The answer is well formed, but its one element is a figure, whose text is not taken as
        // document text.
        m_parser->setAnswer(QJsonObject{
            {QStringLiteral("elements"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("category"), QStringLiteral("figure")},
                 {QStringLiteral("content"), QJsonObject{{QStringLiteral("text"), QStringLiteral("x")}}},
             }}}});
        hl::PdfViewModel *upload = alicesUpload(QStringLiteral("upload-t"));
        hl::test::waitFor(upload->processPickedPdf(samplePdfFile(QStringLiteral("t.pdf"))), 30000);
        QCOMPARE(upload->state().status, PdfProcessingStatus::error);
        QCOMPARE(upload->state().errorMessage, QStringLiteral("텍스트를 추출할 수 없습니다."));
    }

    void aMoveTouchesOnlyOwnPdfs()
    {
        hl::PdfViewModel *upload = alicesUpload(QStringLiteral("upload-m"));
        const std::optional<QString> pdfId =
            hl::test::waitFor(upload->processPickedPdf(samplePdfFile(QStringLiteral("m.pdf"))), 30000);
        QVERIFY(pdfId);
        // The folder is inserted by SQL, with Alice as its creator, so the test depends only on
        // the move itself.
        const QString folderId = LocalBackend::instance().sqlValue(
            QStringLiteral(
                "insert into public.folders (folder_name, creator_id) values ('보관함', $1) returning id"),
            {m_alice->userId()});
        m_bob = std::make_unique<SignedInUser>(QStringLiteral("bob@example.com"));
        pointAtFakes(*m_bob);
        hl::PdfViewModel *bobs = m_bob->providers().notifier(hl::pdfViewModelProvider(QStringLiteral("bob")));
        // Bob's call reports success although it changes nothing, so the result says little about
        // ownership and the row itself is read afterwards.
        QVERIFY(hl::test::waitFor(bobs->movePdfToFolder(folderId, *pdfId)));
        // A PDF outside any folder has a null folder id, which is read as 'root'.
        const QString folderOf = QStringLiteral(
            "select coalesce(folder_id::text, 'root') from public.pdf_documents where id = $1");
        QCOMPARE(LocalBackend::instance().sqlValue(folderOf, {*pdfId}), QStringLiteral("root"));
        QVERIFY(hl::test::waitFor(upload->movePdfToFolder(folderId, *pdfId)));
        QCOMPARE(LocalBackend::instance().sqlValue(folderOf, {*pdfId}), folderId);
        // An empty folder id moves the PDF back out of its folder.
        QVERIFY(hl::test::waitFor(upload->movePdfToFolder(std::nullopt, *pdfId)));
        QCOMPARE(LocalBackend::instance().sqlValue(folderOf, {*pdfId}), QStringLiteral("root"));
    }

private:
    // The user's document parse and embeddings go to this test's fakes.
    void pointAtFakes(SignedInUser &user)
    {
        // Reads the fakes' base URLs at this moment, so both have to be running already.
        hl::ProviderContainer &providers = user.providers();
        providers.read(hl::documentServiceEndpointsProvider)->setUpstageBaseUrl(m_parser->baseUrl());
        providers.read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, m_embeddings->baseUrl());
    }

    hl::PdfViewModel *alicesUpload(const QString &uploadId)
    {
        return m_alice->providers().notifier(hl::pdfViewModelProvider(uploadId));
    }

    // One page is enough for the tests that only store a file.
    static PickedFile pdfFile(const QString &name)
    {
        return PickedFile{name, hl::test::samplePdf(1), std::nullopt};
    }

    static PickedFile samplePdfFile(const QString &name)
    {
        return PickedFile{name, hl::test::samplePdf(20), std::nullopt};
    }

    // Members are destroyed in reverse order, so the users go before the fakes here as well.
    std::unique_ptr<hl::test::FakeDocumentParseServer> m_parser;
    std::unique_ptr<hl::test::FakeEmbeddingsServer> m_embeddings;
    std::unique_ptr<SignedInUser> m_alice;
    std::unique_ptr<SignedInUser> m_bob;
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included below it.
HL_REGISTER_TEST(PdfLibraryTest);
#include "tst_pdf_library.moc"
