/*
 * Takes a PDF through the notes page, from the header button to the stored document on display,
 * including a failed run that is retried, and checks that dragging a PDF in the tree moves it into
 * a folder and back to the root. Fake servers stand in for document parsing and embeddings, while
 * the database is the local backend. Keys, endpoints, account and the sample file must be ready
 * before the page opens, so init() prepares them and each test then only opens the page and acts
 * on it.
 */
#include "base/state/provider_container.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pdf_processing_progress_dialog.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/doc_fakes/fake_document_parse_server.h"
#include "support/item_rows.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/notes/notes_page.h"
#include "support/pdf/sample_pdf.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

#include <memory>
#include <optional>

using hl::NoteScreen;
using hl::NoteTreeModel;
using hl::PdfProcessingProgressDialog;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

// Covers a whole upload, from the picked file through parsing and embeddings to the open document.
constexpr int uploadTimeoutMs = 30000;
// Shared by the file on disk, the expected message and the tree row, which must all agree.
const QString fileName = QStringLiteral("분기 보고서.pdf");

QString pdfSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

// Walks the top-level widgets because the dialog is a window of its own. A hidden dialog counts as
// gone, so null means that none is on screen, not that none exists.
PdfProcessingProgressDialog *shownProgressDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<PdfProcessingProgressDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Needs the exact label and a button that is on screen; null lets a caller poll until it appears.
QPushButton *visibleButton(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

class NoteScreenPdfTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        // Cleared first so that a test starts with just the two keys set below. The second must
        // equal the one the fake parser expects.
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openai"), QStringLiteral("sk-embeddings"));
        hl::test::setBackendKey(QStringLiteral("upstage"), QStringLiteral("up-secret"));
        m_parser = std::make_unique<hl::test::FakeDocumentParseServer>();
        m_parser->setExpectedKey(QStringLiteral("up-secret"));
        // Three page texts, matching the three pages of the sample file written below.
        m_parser->setAnswer(hl::test::FakeDocumentParseServer::pages(hl::test::samplePageTexts(3)));
        m_embeddings = std::make_unique<hl::test::FakeEmbeddingsServer>();
        // Both base URLs are set before the session and the page exist, so the upload talks to the
        // fakes from its first request.
        hl::test::providers()
            .read(hl::documentServiceEndpointsProvider)
            ->setUpstageBaseUrl(m_parser->baseUrl());
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, m_embeddings->baseUrl());
        m_session = std::make_unique<AppSession>();
        m_userId = hl::test::createAccount(QStringLiteral("alice@example.com"), QStringLiteral("alice"));
        m_session->signIn(QStringLiteral("alice@example.com"));
        QVERIFY(m_files.isValid());
        m_pdfPath = m_files.filePath(fileName);
        // The directory lasts as long as the test object, and opening for writing truncates, so
        // each test gets a fresh file. The local QFile closes at the end of init(), which puts the
        // bytes on disk before a page reads them.
        QFile pdf(m_pdfPath);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(hl::test::samplePdf(3));
    }

    void cleanup()
    {
        // Page and session go before the fake servers, so nothing is left to send requests when
        // those close.
        m_host.reset();
        m_session.reset();
        m_embeddings.reset();
        m_parser.reset();
    }

    // From the header button to the stored PDF on display: the dialog follows the upload and goes
    // once it has completed.
    void anUploadedPdfIsShownAndTheDialogGoes()
    {
        NoteScreen &screen = openPage();
        screen.sidebar()->headerButton(QStringLiteral("Select PDF File"))->click();
        // Guarded, because the dialog may be deleted when the upload ends; the check further down
        // accepts a deleted dialog as well as a hidden one.
        QPointer<PdfProcessingProgressDialog> dialog;
        QTRY_VERIFY((dialog = shownProgressDialog()));
        const QString problem = hl::test::checkedScreenshot(
            *dialog, QStringLiteral("note_screen_pdf_progress.png"), QStringLiteral("PDF 처리 중"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QTRY_VERIFY_WITH_TIMEOUT(screen.contentKey().startsWith(QStringLiteral("pdf:")), uploadTimeoutMs);
        // The backend was reset for this test, so the one completed row is this upload, and its id
        // must be the one in the content key.
        const QString pdfId =
            pdfSql(QStringLiteral("select id from public.pdf_documents where status = 'completed'"));
        QCOMPARE(screen.contentKey(), QStringLiteral("pdf:") + pdfId);
        QTRY_COMPARE(m_host->messageBarText(), QStringLiteral("PDF 파일이 추가되었습니다: ") + fileName);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QVERIFY(!shownProgressDialog());
        QVERIFY(hl::test::itemNamed(*screen.sidebar()->treeModel(), fileName).isValid());
    }

    // A failed upload is said in a red bar; the dialog stays with the failure, and a retry from it
    // that succeeds ends like a first run that did.
    void aRetryFromTheDialogShowsThePdf()
    {
        // Set before the upload starts. Only the embeddings are refused, so the run fails after a
        // parser that would answer normally.
        m_embeddings->refuse(500, QStringLiteral("overloaded"));
        NoteScreen &screen = openPage();
        screen.sidebar()->headerButton(QStringLiteral("Select PDF File"))->click();
        PdfProcessingProgressDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownProgressDialog()));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->messageBarText(), QStringLiteral("PDF 처리 중 오류가 발생했습니다"),
                                  uploadTimeoutMs);
        QPushButton *retry = nullptr;
        QTRY_VERIFY((retry = visibleButton(dialog, QStringLiteral("다시 시도"))));
        // A failed upload must not open anything; the page still shows its empty state.
        QCOMPARE(screen.contentKey(), QStringLiteral("empty"));

        // Lifts the refusal, so the retry can get through.
        m_embeddings->refuse(0, {});
        // From here on the dialog may be deleted at the end of the retry, so the raw pointer is no
        // longer enough.
        const QPointer<PdfProcessingProgressDialog> shown(dialog);
        retry->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen.contentKey().startsWith(QStringLiteral("pdf:")), uploadTimeoutMs);
        QTRY_COMPARE(m_host->messageBarText(), QStringLiteral("PDF 파일이 추가되었습니다: ") + fileName);
        QTRY_VERIFY(!shown || !shown->isVisible());
        QVERIFY(hl::test::itemNamed(*screen.sidebar()->treeModel(), fileName).isValid());
    }

    void droppingAPdfSaysWhereItWent()
    {
        const QString folder = pdfSql(QStringLiteral("insert into public.folders (creator_id, folder_name) "
                                                     "values ($1::uuid, '자료') returning id"),
                                      {m_userId});
        // Stored as already completed, so the page has nothing to process and the test is about
        // moving only.
        const QString pdf =
            pdfSql(QStringLiteral("insert into public.pdf_documents (id, user_id, file_name, status) "
                                  "values ('p1', $1::uuid, '논문.pdf', 'completed') returning id"),
                   {m_userId});
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        // Folder and PDF both sit at the root at first; after the first drop the PDF is a child of
        // the folder.
        QTRY_COMPARE(model.rowCount(), 2);

        // The model hands ownership of the data to its caller, and the data has to outlive the
        // events sent by dropOn().
        const std::unique_ptr<QMimeData> in(
            model.mimeData({hl::test::itemNamed(model, QStringLiteral("논문.pdf"))}));
        dropOn(tree, tree.visualRect(hl::test::itemNamed(model, QStringLiteral("자료"))).center(), *in);
        QTRY_COMPARE(m_host->messageBarText(), QStringLiteral("PDF가 폴더로 이동되었습니다."));
        QCOMPARE(
            pdfSql(QStringLiteral("select folder_id::text from public.pdf_documents where id = $1"), {pdf}),
            folder);

        // The PDF has left the root, so the first root row is the folder. It is expanded to bring
        // the PDF on view.
        tree.expand(model.index(0, 0));
        const std::unique_ptr<QMimeData> out(
            model.mimeData({hl::test::itemNamed(model, QStringLiteral("논문.pdf"))}));
        // A point 10 above the bottom edge, for example y = 590 in a viewport 600 high, lies below
        // the few rows; a drop on empty space means the root.
        dropOn(tree, QPoint(20, tree.viewport()->height() - 10), *out);
        QTRY_COMPARE(m_host->messageBarText(), QStringLiteral("PDF가 루트로 이동되었습니다."));
        // A PDF at the root has a null folder_id; coalesce turns that into a word that cannot be
        // mistaken for a missing row.
        QCOMPARE(
            pdfSql(QStringLiteral(
                       "select coalesce(folder_id::text, 'root') from public.pdf_documents where id = $1"),
                   {pdf}),
            QStringLiteral("root"));
    }

private:
    NoteScreen &openPage()
    {
        auto *screen = hl::test::newNotesPage();
        // Replaces the file chooser, which a test could not operate, with an answer of the
        // prepared path. It has to be set before a test clicks the header button.
        screen->sidebar()->setPdfPicker(
            [path = m_pdfPath](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return path; });
        m_host = hl::test::showNotesPage(screen);
        return *screen;
    }

    // What a drop of `data` at `point` of the tree's viewport does, as the drag would end there.
    static void dropOn(hl::NoteTreeView &tree, QPoint point, const QMimeData &data)
    {
        // A drop is only taken after an enter and a move have been accepted, so the three events
        // go out in that order. They are sent to the viewport, whose coordinates `point` uses, and
        // sendEvent returns once each has been handled.
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &drop);
    }

    // Declared first and so destroyed last: the fake servers outlive the session and the page host
    // that use them.
    std::unique_ptr<hl::test::FakeDocumentParseServer> m_parser;
    std::unique_ptr<hl::test::FakeEmbeddingsServer> m_embeddings;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
    QTemporaryDir m_files;
    QString m_pdfPath;
    QString m_userId;
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file and not in a header.
HL_REGISTER_TEST(NoteScreenPdfTest);
#include "tst_note_screen_pdf.moc"
