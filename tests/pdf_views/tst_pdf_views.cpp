/*
 * Tests the PDF widgets on screen: the progress dialog that follows an upload and the viewer that
 * downloads, shows, zooms and searches a stored PDF. Widgets and view models meet through the
 * signed-in user's provider container, where uploads are keyed by upload id and viewers by PDF id.
 * Some tests run real uploads against the local backend and the fakes; others override the
 * provider with an upload whose state is set by hand. The widgets are children of one host and use
 * the container, so the host has to be destroyed before the user.
 */
#include "base/state/provider_container.h"
#include "base/state/ref.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/notes/repo/pdf_vector_repository.h"
#include "features/notes/view_models/pdf_view_model.h"
#include "features/notes/views/pdf_processing_progress_dialog.h"
#include "features/pdfviewer/models/pdf_object_path.h"
#include "features/pdfviewer/view_models/pdf_viewer_view_model.h"
#include "features/pdfviewer/views/pdf_page_view.h"
#include "features/pdfviewer/views/pdf_progress_bar.h"
#include "features/pdfviewer/views/pdf_text_search.h"
#include "features/pdfviewer/views/pdf_viewer_widget.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/doc_fakes/fake_document_parse_server.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/pdf/sample_pdf.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QToolButton>

#include <memory>

using hl::PdfProcessingState;
using hl::PdfProcessingStatus;
using hl::PickedFile;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// An upload whose state the test sets by hand.
class ScriptedUpload : public hl::PdfViewModel
{
public:
    using hl::PdfViewModel::PdfViewModel;
    // Opens setState() to the tests. The inherited constructor lets the provider override build
    // this class with an upload id.
    void show(const PdfProcessingState &state) { setState(state); }
};

// The text must match a label as a whole. Visibility is judged relative to root, so a label hidden
// inside the dialog is passed over, while it does not matter whether root itself is on screen.
bool labelShows(const QWidget &root, const QString &text)
{
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (label->isVisibleTo(&root) && label->text() == text)
            return true;
    return false;
}

// Whether the viewer's pages show dark ink (text) yet: pages are rendered in the background.
bool pagesDrawn(hl::PdfViewerWidget &viewer)
{
    // Grabs the viewport and so only the visible part of the pages. Looking at each second pixel
    // in both directions reads a quarter of them, and a gray value below 80 of 255 counts as ink.
    const QImage picture = viewer.pageView()->viewport()->grab().toImage();
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            if (qGray(picture.pixel(x, y)) < 80)
                return true;
    return false;
}

// Returns the first button with this text even when it is hidden, so callers have to check
// visibility themselves. Without a match the result is null.
QPushButton *buttonNamed(const QWidget &root, const QString &text)
{
    for (QPushButton *button : root.findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class PdfViewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row, so provider overrides and stored files do
    // not carry over from one row to the next.
    void init()
    {
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openai"), QStringLiteral("sk-embeddings"));
        hl::test::setBackendKey(QStringLiteral("upstage"), QStringLiteral("up-secret"));
        m_parser = std::make_unique<hl::test::FakeDocumentParseServer>();
        // Has to equal the parse key given to the backend two lines above.
        m_parser->setExpectedKey(QStringLiteral("up-secret"));
        m_parser->setAnswer(hl::test::FakeDocumentParseServer::pages(hl::test::samplePageTexts(20)));
        m_embeddings = std::make_unique<hl::test::FakeEmbeddingsServer>();
        m_user = std::make_unique<SignedInUser>(QStringLiteral("alice@example.com"));
        pointAtFakes(*m_user);
        // The host is not shown here; tests that need an embedded viewer on screen show it
        // themselves.
        m_host = std::make_unique<QWidget>();
        m_host->resize(900, 700);
    }

    // The order matters. Deleting the host deletes the widgets still in it, then the pending
    // deleteLater() calls are carried out, and only after that does the user go, whose providers
    // those objects may still use.
    void cleanup()
    {
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_user.reset();
    }

    // The acceptance path: upload, parse, store, then open, search and walk the hits.
    void anUploadedPdfOpensAndItsWordsAreFound()
    {
        bool completed = false;
        // The dialog is opened before the upload starts and follows it by the shared id "u1".
        // There is no error callback here.
        auto *dialog = new hl::PdfProcessingProgressDialog(
            m_user->providers(), QStringLiteral("u1"), QStringLiteral("분기 보고서.pdf"),
            [&] { completed = true; }, {}, m_host.get());
        dialog->show();
        hl::PdfViewModel *upload =
            m_user->providers().notifier(hl::pdfViewModelProvider(QStringLiteral("u1")));
        const std::optional<QString> pdfId =
            hl::test::waitFor(upload->processPickedPdf(PickedFile{QStringLiteral("분기 보고서.pdf"),
                                                                  hl::test::samplePdf(20), std::nullopt}),
                              30000);
        QVERIFY(pdfId);
        // Polled, because the callback may come later than the upload's own result.
        QTRY_VERIFY(completed);
        QVERIFY(labelShows(*dialog, QStringLiteral("100%")));
        QVERIFY(buttonNamed(*dialog, QStringLiteral("완료"))->isVisible());
        // The percent label is right at once, but the bar moves towards its value, so the bar is
        // waited for.
        QTRY_COMPARE(dialog->findChild<hl::PdfProgressBar *>()->shownProgress(), 1.0);
        const QString shot = hl::test::checkedScreenshot(
            *dialog, QStringLiteral("pdf_progress_completed.png"), QStringLiteral("처리 완료!"));
        // The screenshot check returns an empty text on success and otherwise a description of the
        // problem.
        QVERIFY2(shot.isEmpty(), qPrintable(shot));
        // The callback refers to a local variable while the dialog's parent outlives this
        // function, so the dialog is deleted here.
        delete dialog;

        const auto repository = m_user->providers().read(hl::pdfVectorRepositoryProvider);
        const QList<QJsonObject> rows = hl::test::waitFor(repository->getUserPdfs(m_user->userId()));
        QCOMPARE(rows.size(), 1);
        // The viewer gets the row just as the repository lists it, so this also checks that a
        // stored row carries all that is needed to open the PDF.
        auto *viewer = new hl::PdfViewerWidget(m_user->providers(), rows.first(), m_host.get());
        viewer->resize(m_host->size());
        // The viewer is a child of the host and can become visible only together with it.
        m_host->show();
        viewer->show();
        // Loading finishes through the event loop, so the spy has to exist before anything lets
        // that loop run; otherwise the signal would be missed.
        QSignalSpy ready(viewer, &hl::PdfViewerWidget::ready);
        QVERIFY(ready.wait(10000));
        QCOMPARE(viewer->pdfDocument()->pageCount(), 20);
        // An opened document starts at 1.25, not at 1.0.
        QCOMPARE(viewer->pageView()->zoomFactor(), 1.25);

        viewer->setSearchVisible(true);
        // Connected before the text is typed, since typing is what starts the search.
        QSignalSpy finished(viewer->textSearch(), &hl::PdfTextSearch::finished);
        viewer->findChild<QLineEdit *>()->setText(QStringLiteral("zebra"));
        QVERIFY(finished.wait(5000));
        const QList<hl::PdfMatch> &matches = viewer->textSearch()->matches();
        // Two of the three hits lie on the same page, so the steps below have to go from hit to
        // hit and not from page to page.
        QCOMPARE(matches.size(), 3);
        QCOMPARE(matches[0].page, 3);
        QCOMPARE(matches[1].page, 14);
        QCOMPARE(matches[2].page, 14);
        QVERIFY(labelShows(*viewer, QStringLiteral("총 3개 발견")));

        // Next and previous walk the hits (and round), scrolling each into view.
        const auto currentInView = [viewer] {
            const hl::PdfTextSearch *search = viewer->textSearch();
            // matchRect() is compared with the viewport's rectangle, and the whole box has to lie
            // inside it, not merely touch it. The current index must be a valid one, so this is
            // called only while there are matches.
            const QRectF box = viewer->pageView()->matchRect(search->matches().at(search->currentIndex()));
            return QRectF(viewer->pageView()->viewport()->rect()).contains(box);
        };
        // The first hit becomes current and is scrolled to without a click.
        QCOMPARE(viewer->textSearch()->currentIndex(), 0);
        QVERIFY(currentInView());
        QToolButton *next = nullptr;
        QToolButton *previous = nullptr;
        // The buttons are told apart by their tool tips; if either is not found, the check after
        // the loop stops the test before a null pointer is used.
        for (QToolButton *button : viewer->findChildren<QToolButton *>()) {
            if (button->toolTip() == QStringLiteral("다음"))
                next = button;
            if (button->toolTip() == QStringLiteral("이전"))
                previous = button;
        }
        QVERIFY(next && previous);
        next->click();
        QCOMPARE(viewer->textSearch()->currentIndex(), 1);
        QVERIFY(currentInView());
        // The second hit is on a far later page, so the view must have moved down from the top.
        QVERIFY(viewer->pageView()->verticalScrollBar()->value() > 0);
        next->click();
        QCOMPARE(viewer->textSearch()->currentIndex(), 2);
        // The third click goes from index 2 round to 0, and the step back after it goes from 0
        // round to 2.
        next->click();
        QCOMPARE(viewer->textSearch()->currentIndex(), 0);
        QVERIFY(currentInView());
        previous->click();
        QCOMPARE(viewer->textSearch()->currentIndex(), 2);
        QVERIFY(currentInView());

        // Waits for rendered text, as a picture taken earlier could show blank pages.
        QTRY_VERIFY_WITH_TIMEOUT(pagesDrawn(*viewer), 10000);
        const QString viewerShot = hl::test::checkedScreenshot(
            *viewer, QStringLiteral("pdf_viewer_search.png"), QStringLiteral("총 3개 발견"));
        QVERIFY2(viewerShot.isEmpty(), qPrintable(viewerShot));

        // Emptying the field clears the matches and hides the count.
        viewer->findChild<QLineEdit *>()->clear();
        // Checked without waiting: clearing takes effect at once, unlike a search, whose end is
        // signalled.
        QCOMPARE(viewer->textSearch()->matches().size(), 0);
        QVERIFY(!labelShows(*viewer, QStringLiteral("총 3개 발견")));
    }

    void zoomWaitsForTheDocument()
    {
        const QJsonObject row = storedRow(QStringLiteral("pdf_zoom"), QStringLiteral("zoom.pdf"));
        auto *viewer = new hl::PdfViewerWidget(m_user->providers(), row, m_host.get());
        // No document is loaded yet, so this zoom must be ignored and the factor stays at 1.0.
        viewer->zoomIn();
        QCOMPARE(viewer->pageView()->zoomFactor(), 1.0);
        QSignalSpy ready(viewer, &hl::PdfViewerWidget::ready);
        QVERIFY(ready.wait(10000));
        // Still the plain opening factor, so the early zoom was not saved up and applied later.
        QCOMPARE(viewer->pageView()->zoomFactor(), 1.25);
        // A step is 0.25, so two steps take 1.25 down to 0.75.
        viewer->zoomOut();
        viewer->zoomOut();
        QCOMPARE(viewer->pageView()->zoomFactor(), 0.75);
        // Ten steps from 0.75 would reach 3.25, but the factor stops at its upper limit of 2.0.
        for (int i = 0; i < 10; ++i)
            viewer->zoomIn();
        QCOMPARE(viewer->pageView()->zoomFactor(), 2.0);
    }

    // Each PDF gets a folder of its own for its copy, gone with the last viewer of that PDF.
    void copiesOfOneNameStayApartAndGo()
    {
        const QJsonObject first = storedRow(QStringLiteral("pdf_a"), QStringLiteral("같은 이름.pdf"));
        // Both rows have the same file name and the same URL and differ only in the id, so the id
        // alone has to keep the copies apart.
        QJsonObject second = first;
        second.insert(QStringLiteral("id"), QStringLiteral("pdf_b"));
        auto *one = new hl::PdfViewerWidget(m_user->providers(), first, m_host.get());
        auto *two = new hl::PdfViewerWidget(m_user->providers(), second, m_host.get());
        QTRY_VERIFY(m_user->providers().read(hl::pdfViewerProvider(QStringLiteral("pdf_a"))).localPath);
        QTRY_VERIFY(m_user->providers().read(hl::pdfViewerProvider(QStringLiteral("pdf_b"))).localPath);
        // The paths are copied out now because they are needed after the viewers are gone.
        const QString onePath =
            *m_user->providers().read(hl::pdfViewerProvider(QStringLiteral("pdf_a"))).localPath;
        const QString twoPath =
            *m_user->providers().read(hl::pdfViewerProvider(QStringLiteral("pdf_b"))).localPath;
        QVERIFY(onePath != twoPath);
        // The copy keeps the PDF's own name, so it must be the folder that differs.
        QCOMPARE(QFileInfo(onePath).fileName(), QStringLiteral("같은 이름.pdf"));

        delete one;
        // Carries out pending deleteLater() calls now, as the removal of the copy may hang on
        // them. The check after it still polls.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!QFileInfo::exists(QFileInfo(onePath).absolutePath()));
        // Closing one viewer must not take away the copy that the other still shows.
        QVERIFY(QFileInfo::exists(twoPath));
        delete two;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!QFileInfo::exists(twoPath));
    }

    void aFailedDownloadOffersRetry()
    {
        // A real upload supplies a well-formed URL. Adding "-missing" to it below names an object
        // that does not exist, so the download fails while the URL itself can still be read.
        const QString url =
            hl::test::waitFor(m_user->providers()
                                  .read(hl::pdfVectorRepositoryProvider)
                                  ->uploadPdfToStorage(QStringLiteral("later.pdf"),
                                                       PickedFile{QStringLiteral("later.pdf"),
                                                                  hl::test::samplePdf(2), std::nullopt},
                                                       m_user->userId()));
        QJsonObject row{{QStringLiteral("id"), QStringLiteral("pdf_r")},
                        {QStringLiteral("file_name"), QStringLiteral("later.pdf")},
                        {QStringLiteral("storage_url"), QString(url + QStringLiteral("-missing"))}};
        auto *viewer = new hl::PdfViewerWidget(m_user->providers(), row, m_host.get());
        viewer->resize(600, 400);
        m_host->show();
        QTRY_VERIFY(m_user->providers().read(hl::pdfViewerProvider(QStringLiteral("pdf_r"))).errorText);
        bool shown = false;
        // Only the beginning of the label is compared, because the rest is the download's own
        // error text.
        for (const QLabel *label : viewer->findChildren<QLabel *>())
            shown = shown || (label->isVisibleTo(viewer) &&
                              label->text().startsWith(QStringLiteral("PDF 로드 오류: Exception: ")));
        QVERIFY(shown);
        const QString shot = hl::test::checkedScreenshot(*viewer, QStringLiteral("pdf_viewer_error.png"),
                                                         QStringLiteral("다시 시도"));
        QVERIFY2(shot.isEmpty(), qPrintable(shot));

        // Once the file is there, "다시 시도" opens it.
        const QString missingPath = *hl::pdfObjectPathOfUrl(row.value(u"storage_url").toString());
        // Stored through the storage client directly, since uploadPdfToStorage() would work out a
        // path from the name and not use the missing one.
        hl::test::waitFor(m_user->client()
                              .storage()
                              .from(QStringLiteral("pdf-documents"))
                              .upload(missingPath, hl::test::samplePdf(2)));
        // Connected before the click, so that the signal of the second attempt cannot be missed.
        QSignalSpy ready(viewer, &hl::PdfViewerWidget::ready);
        buttonNamed(*viewer, QStringLiteral("다시 시도"))->click();
        QVERIFY(ready.wait(10000));
        QCOMPARE(viewer->pdfDocument()->pageCount(), 2);
        delete viewer;

        // A row without a URL must end in an error text of its own and must not leave the viewer
        // loading.
        QJsonObject noUrl{{QStringLiteral("id"), QStringLiteral("pdf_n")}};
        auto *unnamed = new hl::PdfViewerWidget(m_user->providers(), noUrl, m_host.get());
        QTRY_VERIFY(m_user->providers().read(hl::pdfViewerProvider(QStringLiteral("pdf_n"))).errorText);
        QCOMPARE(*m_user->providers().read(hl::pdfViewerProvider(QStringLiteral("pdf_n"))).errorText,
                 QStringLiteral("Exception: PDF Storage URL not found"));
        delete unnamed;
    }

    void theDialogShowsEachState_data()
    {
        // The first four columns are the state to show and the last three what the dialog must
        // make of it. An empty message or errorMessage leaves that field unset, and an empty
        // closeButton means that no close button may be visible.
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("errorMessage");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("errorPanel");
        QTest::addColumn<QString>("closeButton");
        QTest::newRow("preparing") << int(PdfProcessingStatus::idle) << 0.0 << QString() << QString() << "0%"
                                   << false << QString();
        QTest::newRow("two fifths") << int(PdfProcessingStatus::extracting) << 0.4 << "PDF 텍스트 추출 완료"
                                    << QString() << "40%" << false << QString();
        // 0.666 must show as 66%, where rounding to the nearest would give 67%.
        QTest::newRow("rounded down")
            << int(PdfProcessingStatus::embedding) << 0.666 << "AI 임베딩 생성 중... (1/3)" << QString()
            << "66%" << false << QString();
        // A failure without a text of its own still offers the close button but shows no error
        // panel.
        QTest::newRow("error without text")
            << int(PdfProcessingStatus::error) << 0.1 << "처리 실패" << QString() << "10%" << false << "닫기";
        QTest::newRow("error with text") << int(PdfProcessingStatus::error) << 0.8 << "처리 실패"
                                         << "Exception: 청크 3 임베딩 생성 실패: Exception: 서버 오류"
                                         << "80%" << true << "닫기";
        QTest::newRow("completed") << int(PdfProcessingStatus::completed) << 1.0 << "처리 완료!" << QString()
                                   << "100%" << false << "완료";
    }

    void theDialogShowsEachState()
    {
        QFETCH(int, status);
        QFETCH(double, progress);
        QFETCH(QString, message);
        QFETCH(QString, errorMessage);
        QFETCH(QString, percent);
        QFETCH(bool, errorPanel);
        QFETCH(QString, closeButton);
        const QString id = QStringLiteral("scripted");
        // Has to come before anything reads this provider, so that the dialog and the test both
        // get the scripted upload.
        m_user->providers().overrideWith(hl::pdfViewModelProvider(id),
                                         [id](hl::Ref &) { return std::make_unique<ScriptedUpload>(id); });
        // The cast holds only because the override above builds a ScriptedUpload for this id.
        auto *upload =
            static_cast<ScriptedUpload *>(m_user->providers().notifier(hl::pdfViewModelProvider(id)));
        int completions = 0;
        int errors = 0;
        auto *dialog = new hl::PdfProcessingProgressDialog(
            m_user->providers(), id, QStringLiteral("회의 자료.pdf"), [&] { ++completions; },
            [&] { ++errors; }, m_host.get());
        dialog->show();
        PdfProcessingState state;
        state.status = PdfProcessingStatus(status);
        state.progress = progress;
        if (!message.isEmpty())
            state.message = message;
        if (!errorMessage.isEmpty())
            state.errorMessage = errorMessage;
        // Set after the dialog is up, so what is tested is its reaction to a change and not its
        // first drawing.
        upload->show(state);

        QVERIFY(labelShows(*dialog, percent));
        if (!message.isEmpty())
            QVERIFY(labelShows(*dialog, message));
        // The bar is animated and needs polling, while the labels above are right at once.
        QTRY_COMPARE(dialog->findChild<hl::PdfProgressBar *>()->shownProgress(), progress);
        // With an error text, the label must be visible exactly when a panel is expected. Without
        // one there is nothing to look for, and the row must not expect a panel.
        QCOMPARE(errorPanel, errorMessage.isEmpty() ? false : labelShows(*dialog, errorMessage));
        // A failure is worded by the product; the failure's own text is its detail.
        QCOMPARE(labelShows(*dialog, QStringLiteral("PDF 처리 중 오류가 발생했습니다")), errorPanel);
        QPushButton *close = closeButton.isEmpty() ? nullptr : buttonNamed(*dialog, closeButton);
        if (closeButton.isEmpty()) {
            // The button exists in the dialog even when it is hidden, so it is found by its text
            // and only its visibility is checked.
            QVERIFY(!buttonNamed(*dialog, QStringLiteral("닫기"))->isVisible());
        } else {
            QVERIFY(close && close->isVisible());
            // Retry is offered after an error but not after completion, although both show a
            // closing button.
            QCOMPARE(buttonNamed(*dialog, QStringLiteral("다시 시도"))->isVisible(),
                     state.status == PdfProcessingStatus::error);
        }
        // An expected 0 passes at the first look, so this waits only when a callback is due. A
        // completed state must not call the error callback, nor an error the other one.
        QTRY_COMPARE(completions, state.status == PdfProcessingStatus::completed ? 1 : 0);
        QTRY_COMPARE(errors, state.status == PdfProcessingStatus::error ? 1 : 0);

        // Escape must not dismiss the dialog in any state, finished or not.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        if (errorPanel) {
            const QString shot = hl::test::checkedScreenshot(
                *dialog, QStringLiteral("pdf_progress_error.png"), QStringLiteral("오류 발생"));
            QVERIFY2(shot.isEmpty(), qPrintable(shot));
        }
        if (close) {
            // Unlike Escape, the dialog's own button does close it.
            close->click();
            QVERIFY(!dialog->isVisible());
        }
        // The callbacks refer to the two local counters, so the dialog must not outlive this
        // function.
        delete dialog;
    }

    // The status area says a step once: a message worded like its stage is not repeated under it.
    void aStepIsSaidOnce_data()
    {
        // The expected number counts visible labels in the whole dialog, not just in the status
        // area. Text worded like its stage is found on two labels, a message of its own on one.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("shown");
        QTest::newRow("completed") << int(PdfProcessingStatus::completed) << "처리 완료!" << 2;
        QTest::newRow("uploading") << int(PdfProcessingStatus::uploading) << "Supabase Storage에 업로드 중..."
                                   << 2;
        QTest::newRow("a step of its own") << int(PdfProcessingStatus::uploading) << "파일 업로드 완료" << 1;
    }

    void aStepIsSaidOnce()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, shown);
        const QString id = QStringLiteral("worded");
        m_user->providers().overrideWith(hl::pdfViewModelProvider(id),
                                         [id](hl::Ref &) { return std::make_unique<ScriptedUpload>(id); });
        auto *upload =
            static_cast<ScriptedUpload *>(m_user->providers().notifier(hl::pdfViewModelProvider(id)));
        // The dialog also has the host as parent, but it is deleted at the end of this function
        // and then leaves the host's children, so it is not deleted twice.
        const std::unique_ptr<hl::PdfProcessingProgressDialog> dialog(new hl::PdfProcessingProgressDialog(
            m_user->providers(), id, QStringLiteral("보고서.pdf"), {}, {}, m_host.get()));
        dialog->show();
        PdfProcessingState state;
        state.status = PdfProcessingStatus(status);
        state.progress = 0.5;
        state.message = message;
        upload->show(state);
        int times = 0;
        // Adds 1 for each visible label whose whole text is the message.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            times += label->isVisibleTo(dialog.get()) && label->text() == message ? 1 : 0;
        QCOMPARE(times, shown);
    }

    // The window's close button leaves the dialog up; the page that opened it closes it from code.
    void onlyItsOpenerClosesTheDialog()
    {
        const std::unique_ptr<hl::PdfProcessingProgressDialog> dialog(
            new hl::PdfProcessingProgressDialog(m_user->providers(), QStringLiteral("closing"),
                                                QStringLiteral("보고서.pdf"), {}, {}, m_host.get()));
        dialog->show();
        // What the window manager sends when the window's close button is pressed.
        QCloseEvent fromWindow;
        // An event made in code counts as coming from the program. The flag makes it look as if it
        // came from the window system, which is the difference the dialog goes by.
        QSpontaneKeyEvent::setSpontaneous(&fromWindow);
        // Uses notify() because sendEvent() would clear the spontaneous flag before the dialog
        // sees the event.
        QApplication::instance()->notify(dialog.get(), &fromWindow);
        QVERIFY(dialog->isVisible());
        // close() sends an event without that flag, which the dialog accepts.
        QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
    }

    // "다시 시도" runs the failed upload again, in the same dialog.
    void retryRunsTheUploadAgain()
    {
        // Embedding fails first, so the upload ends in an error and the dialog has something to
        // retry.
        m_embeddings->refuse(500, QStringLiteral("overloaded"));
        int errors = 0;
        bool completed = false;
        auto *dialog = new hl::PdfProcessingProgressDialog(
            m_user->providers(), QStringLiteral("u2"), QStringLiteral("재시도.pdf"),
            [&] { completed = true; }, [&] { ++errors; }, m_host.get());
        dialog->show();
        hl::PdfViewModel *upload =
            m_user->providers().notifier(hl::pdfViewModelProvider(QStringLiteral("u2")));
        hl::test::waitFor(upload->processPickedPdf(
                              PickedFile{QStringLiteral("재시도.pdf"), hl::test::samplePdf(3), std::nullopt}),
                          30000);
        // Waits until the dialog has reported the failure, so that its retry button is ready to be
        // used.
        QTRY_COMPARE(errors, 1);
        // Has to be lifted before the click, or the second run would fail the same way.
        m_embeddings->refuse(0, {});
        buttonNamed(*dialog, QStringLiteral("다시 시도"))->click();
        // The click returns no result to wait on, so the dialog's completion callback tells when
        // the second run is done.
        QTRY_VERIFY_WITH_TIMEOUT(completed, 30000);
        QVERIFY(dialog->isVisible());
        // Counts completed rows only: the retry must leave exactly one, whatever became of the row
        // of the failed run.
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select count(*) from public.pdf_documents where status = 'completed'")),
                 QStringLiteral("1"));
        delete dialog;
    }

private:
    // The user's document parse and embeddings go to this test's fakes.
    void pointAtFakes(SignedInUser &user)
    {
        // Reads the addresses of the fakes now, so init() starts both before calling this.
        hl::ProviderContainer &providers = user.providers();
        providers.read(hl::documentServiceEndpointsProvider)->setUpstageBaseUrl(m_parser->baseUrl());
        providers.read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, m_embeddings->baseUrl());
    }

    // Uploads a real three-page file but writes the row by hand, without an entry in
    // pdf_documents. A test can thus choose the id, by which the viewer's provider is keyed, while
    // the URL still leads to a file that can be downloaded.
    QJsonObject storedRow(const QString &id, const QString &fileName)
    {
        const auto repository = m_user->providers().read(hl::pdfVectorRepositoryProvider);
        const QString url = hl::test::waitFor(repository->uploadPdfToStorage(
            fileName, PickedFile{fileName, hl::test::samplePdf(3), std::nullopt}, m_user->userId()));
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("file_name"), fileName},
                           {QStringLiteral("storage_url"), url}};
    }

    // Destroyed in reverse order: host, user, then the fakes, the same order that cleanup() keeps.
    std::unique_ptr<hl::test::FakeDocumentParseServer> m_parser;
    std::unique_ptr<hl::test::FakeEmbeddingsServer> m_embeddings;
    std::unique_ptr<SignedInUser> m_user;
    std::unique_ptr<QWidget> m_host;
};

HL_REGISTER_TEST(PdfViewsTest);
#include "tst_pdf_views.moc"
