// Creating a space from the content dialog against the local backend: its spreadsheet parser and
// transcript service (captions from a loopback fake of the video site), the fake document-parse and
// embeddings APIs. What the run stores, what it reports when items fail, and leaving mid-run.
#include "backend/backend_client_provider.h"
#include "base/state/provider_container.h"
#include "features/ai/models/picked_file.h"
#include "features/spaces/services/transcript_service_endpoint.h"
#include "features/spaces/view_models/space_creation_run.h"
#include "features/spaces/views/space_file_dialog.h"
#include "ingest_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/caption_fake/fake_caption_source.h"
#include "support/llm_fakes/fake_http_server.h"
#include "support/logged_warnings.h"
#include "support/screenshot.h"
#include "support/spreadsheets/xlsx_fixture.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>

using hl::PickedFile;
using hl::SpaceFileDialog;
using hl::test::FakeCaptionSource;
using hl::test::IngestFixture;
using hl::test::LocalBackend;

namespace {

// Limit in milliseconds for anything that needs a run to make progress. The waits return as soon
// as their condition holds, so the full minute is spent only when a test is about to fail.
constexpr int runTimeoutMs = 60000;

// One sheet with one row. A1 has type "s", so its value 0 is an index into the shared strings
// given last and the cell reads "마케팅 예산 항목"; B1 holds the plain number 1200.
// storesEveryKindOfContent searches for both cells as one phrase, so the two places must change
// together.
QByteArray workbook()
{
    return hl::test::xlsxWorkbook(
        {{QStringLiteral("예산"),
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1200</v></c></row>"}},
        {QStringLiteral("마케팅 예산 항목")});
}

// Only the title varies, and it comes back as the file name of the stored transcript row. The
// second line is also the search query in storesEveryKindOfContent, so rewording it here means
// rewording it there.
FakeCaptionSource::Video lecture(const QString &title)
{
    return {.title = title,
            .author = QStringLiteral("교수"),
            .language = QStringLiteral("ko"),
            .lines = {{0, 20, QStringLiteral("양자 컴퓨팅 강의를 시작합니다")},
                      {20, 30, QStringLiteral("큐비트는 중첩 상태를 가집니다")}}};
}

// Gives entries such as "xlsx:processed" in the order of `rows`. Nothing is sorted here, so the
// expected lists in the tests rely on the order fileRowsOf returns.
QStringList statusesOf(const QList<hl::test::FileRowState> &rows)
{
    QStringList statuses;
    for (const auto &row : rows)
        statuses.append(row.fileExt + QLatin1Char(':') + row.status);
    return statuses;
}

// The spy is looked at first because QSignalSpy::wait only reacts to a new emission: a dialog that
// had already closed would otherwise wait out the whole limit and count as not closed. Returns
// false on timeout.
bool waitClosed(QSignalSpy &finished)
{
    return !finished.isEmpty() || finished.wait(runTimeoutMs);
}

// Both the run and its content are taken by value, so they live in the coroutine's frame while it
// is suspended. `result` is a plain pointer and must outlive the returned task; it is written only
// once start has ended, and until then keeps what the caller put there.
QCoro::Task<void> runInto(std::shared_ptr<hl::SpaceCreationRun> run, hl::SpaceCreationRun::Content content,
                          std::optional<QJsonObject> *result)
{
    *result = co_await hl::SpaceCreationRun::start(std::move(run), std::move(content));
}

} // namespace

// Each test builds its own IngestFixture, but the backend and the caption source are shared by the
// whole process. Several checks count a whole table and expect 0, so they hold only while no other
// test's rows are left in it. Widgets are found by object name, which makes those names part of
// what the tests depend on.
class SpaceCreationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void storesEveryKindOfContent();
    void reportsItemsThatFailed_data();
    void reportsItemsThatFailed();
    void aFailedMemberAdditionIsShown();
    void aRunThatStoresNothingLeavesNoSpace();
    void onlyNotesMoveTheBarAtTheEnd();
    void leavingMidRunLeavesNothing();
    void aRunWhoseContainerGoesEndsAtItsNextStep();
};

void SpaceCreationTest::initTestCase()
{
    // Called for its effect, with the result dropped: the source has to be set up before the
    // restart below, or the restarted backend would not pick it up either.
    FakeCaptionSource::shared();
    // Another test may have started the backend before the caption source was set: its caption
    // script children must see it.
    LocalBackend::instance().restart();
}

// Puts one item of each kind through a single run: a text file, a workbook, a video and a note. It
// then checks the rows, the chunks, the search and the handed-over result.
void SpaceCreationTest::storesEveryKindOfContent()
{
    IngestFixture fixture;
    FakeCaptionSource::shared().setVideo(QStringLiteral("lecture0001"), lecture(QStringLiteral("양자 강의")));
    // The note has to exist before openDialog, which loads the notes as it opens; the test then
    // expects exactly one to choose from.
    fixture.createNote(QStringLiteral("회의록"), QStringLiteral("다음 주 출시 일정 논의"));
    const hl::SpaceInfo info = fixture.spaceInfo(QStringLiteral("연구 공간"));
    SpaceFileDialog *dialog = fixture.openDialog(info);
    QCOMPARE(dialog->availableNotes().size(), 1);
    dialog->addFiles(
        {PickedFile{.name = QStringLiteral("report.txt"), .bytes = QByteArray("text"), .path = std::nullopt},
         PickedFile{.name = QStringLiteral("budget.xlsx"), .bytes = workbook(), .path = std::nullopt}});
    // The blanks around the address are intended: the run must still recognise the video and end
    // without failures.
    dialog->addYouTubeUrl(QStringLiteral(" https://www.youtube.com/watch?v=lecture0001 "));
    dialog->_toggleNoteSelection(dialog->availableNotes().first());
    // Created before the button is pressed, so that no emission can be missed.
    QSignalSpy finished(dialog, &QDialog::finished);

    hl::test::pressAdd(*dialog);
    QVERIFY(waitClosed(finished));
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(dialog->run().failures().isEmpty());
    QCOMPARE(dialog->run().uploadStatus(), QStringLiteral("모든 콘텐츠 처리 완료!"));

    const QString spaceId = hl::test::spaceIdByStorage(info.storageId);
    QVERIFY(!spaceId.isEmpty());
    QCOMPARE(LocalBackend::instance().sqlValue(
                 QStringLiteral("select title from public.spaces where id = $1"), {spaceId}),
             QStringLiteral("연구 공간"));
    const QList<hl::test::FileRowState> rows = hl::test::fileRowsOf(spaceId);
    // Four items give four rows, but not in the order they were added. The transcript is stored as
    // a txt row, which is why txt appears twice: report.txt first, then the video under its title.
    QCOMPARE(statusesOf(rows),
             (QStringList{QStringLiteral("note:processed"), QStringLiteral("txt:processed"),
                          QStringLiteral("txt:processed"), QStringLiteral("xlsx:processed")}));
    for (const auto &row : rows) {
        // Without this check a file with no chunks at all would pass the next comparison as 0 ==
        // 0.
        QVERIFY2(row.storedChunks > 0, qPrintable(row.fileName));
        QCOMPARE(row.chunksCount, row.storedChunks);
    }
    QCOMPARE(rows[1].fileName, QStringLiteral("report.txt"));
    QCOMPARE(rows[2].fileName, QStringLiteral("양자 강의"));

    // Each kind is found again by what it says.
    auto &client = fixture.me().client();
    // Joins the ids of all hits into one string, so that a single `contains` finds an id by its
    // leading part wherever it stands among the hits.
    const auto hitsFor = [&](const QString &query) {
        return hl::test::searchHits(client, spaceId, query).join(u',');
    };
    // The id of a transcript chunk carries the video's id, so this hit can only be from
    // lecture0001. Notes are recognised below by "note_" alone, which is enough as there is just
    // one.
    QVERIFY(hitsFor(QStringLiteral("큐비트는 중첩 상태를 가집니다"))
                .contains(QStringLiteral("youtube_lecture0001_")));
    QVERIFY(hitsFor(QStringLiteral("다음 주 출시 일정 논의")).contains(QStringLiteral("note_")));
    // For the workbook it is enough that something is found; which chunk it was is not checked.
    QCOMPARE(hl::test::searchHits(client, spaceId, QStringLiteral("마케팅 예산 항목 1200")).size() >= 1,
             true);

    // With no result the empty object makes the sizes compare as 0 against 2 and 1, a plain test
    // failure instead of a read of an empty optional. The two file ids are for the text file and
    // the workbook; the note is in neither count.
    const QJsonObject result = dialog->result().value_or(QJsonObject());
    QCOMPARE(result.value(u"fileIds").toArray().size(), 2);
    QCOMPARE(result.value(u"youtubeTranscripts").toArray().size(), 1);
}

// Each row has two addresses of which exactly one fails, since the test body expects the fixed
// text "1/2". Values must be streamed in the order the columns are added.
void SpaceCreationTest::reportsItemsThatFailed_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("failingVideo");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("failedItems");
    // The failed item's line says why in the product's words; the service's answer goes to the log.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("loggedLead");

    // The address is well formed and the failure comes from the caption source, so the item fails
    // late. The other video must still be stored, leaving one txt row.
    QTest::newRow("the caption source fails for one of two")
        << QStringList{QStringLiteral("https://youtu.be/lecture0001"),
                       QStringLiteral("https://youtu.be/broken00001")}
        << QStringLiteral("broken00001") << QStringList{QStringLiteral("txt:processed")}
        << QStringList{QStringLiteral("https://youtu.be/broken00001")}
        << hl::SpaceCreationRun::videoFetchFailedText << QStringLiteral("❌ YouTube 자막 추출 오류: ");
    // The query part names a real video but the host is a different one, so the address as a whole
    // decides. The bad address stands first, which also shows that the run goes on to the next
    // item after a failure.
    QTest::newRow("an address that is no video sends nothing and stores nothing")
        << QStringList{QStringLiteral("https://example.com/watch?v=lecture0001"),
                       QStringLiteral("https://youtu.be/lecture0001")}
        << QString() << QStringList{QStringLiteral("txt:processed")}
        << QStringList{QStringLiteral("https://example.com/watch?v=lecture0001")}
        << QStringLiteral("YouTube 동영상 주소가 아닙니다") << QStringLiteral("❌ 자막 추출 실패: ");
}

void SpaceCreationTest::reportsItemsThatFailed()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, failingVideo);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, failedItems);
    QFETCH(QString, reason);
    QFETCH(QString, loggedLead);
    // Has to exist before the run, because the log lines it collects are searched at the end.
    const hl::test::LoggedWarnings warnings;
    IngestFixture fixture;
    FakeCaptionSource::shared().setVideo(QStringLiteral("lecture0001"), lecture(QStringLiteral("강의")));
    // An empty name means that no video is set to fail; the failure then comes from the address
    // itself.
    if (!failingVideo.isEmpty())
        FakeCaptionSource::shared().setFailing(failingVideo);
    const hl::SpaceInfo info = fixture.spaceInfo(QStringLiteral("영상 공간"));
    SpaceFileDialog *dialog = fixture.openDialog(info);
    for (const QString &url : urls)
        dialog->addYouTubeUrl(url);
    // The wait below needs this spy. "Not uploading" is also true before the run has begun, so on
    // its own it could pass at once; at least one change shows that the run got going.
    QSignalSpy changed(&dialog->run(), &hl::SpaceCreationRun::changed);

    hl::test::pressAdd(*dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty() && !dialog->run().isUploading(), runTimeoutMs);

    // The dialog stays open and says which item failed and why.
    QVERIFY(dialog->isVisible());
    QStringList reported;
    for (const hl::SpaceCreationFailure &failure : dialog->run().failures()) {
        reported.append(failure.item);
        QVERIFY(!failure.reason.isEmpty());
    }
    // Compares the order as well as the items, and an unexpected extra failure shows up too.
    QCOMPARE(reported, failedItems);
    QCOMPARE(dialog->run().uploadStatus(), QStringLiteral("일부 콘텐츠를 처리하지 못했습니다 (1/2개 실패)"));
    auto *failures = dialog->findChild<QLabel *>(QStringLiteral("uploadFailures"));
    QVERIFY(failures->isVisible());
    // The two-argument form of arg fills both places in one pass, so a percent sign in an address
    // cannot be taken for a placeholder when the reason is inserted.
    QCOMPARE(failures->text(), QStringLiteral("• %1: %2").arg(failedItems.first(), reason));
    QVERIFY2(std::any_of(warnings.lines().cbegin(), warnings.lines().cend(),
                         [&](const QString &line) { return line.contains(loggedLead); }),
             qPrintable(warnings.lines().join(u'\n')));
    const QString spaceId = hl::test::spaceIdByStorage(info.storageId);
    // Two addresses went in and one row is expected: a failed item leaves no row behind, not even
    // one marked as failed.
    QCOMPARE(statusesOf(hl::test::fileRowsOf(spaceId)), rows);
    // Counted over all spaces: a failed item must not leave a row waiting for work that will never
    // be done.
    QCOMPARE(LocalBackend::instance().sqlValue(
                 QStringLiteral("select count(*) from public.space_files where status = 'pending'")),
             QStringLiteral("0"));

    // "닫기" hands the result over: the space exists.
    QSignalSpy finished(dialog, &QDialog::finished);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("spaceFileDone")), Qt::LeftButton);
    // Read straight after the click without waiting, so the button has to close the dialog
    // directly. A partly failed run counts as Accepted, unlike one that stored nothing.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(dialog->result().has_value());
}

// The notes are stored but adding members goes wrong. The run still moves its progress to the end,
// yet the dialog stays open with the error instead of closing.
void SpaceCreationTest::aFailedMemberAdditionIsShown()
{
    IngestFixture fixture;
    hl::test::SpacesUser first(QStringLiteral("first"));
    hl::test::SpacesUser third(QStringLiteral("third"));
    const QString missing = QStringLiteral("00000000-0000-0000-0000-0000000000aa");
    // The id that fails stands between two real users so that stopping can be told from skipping:
    // skipping would add both first and third, while stopping at the failure adds first alone, as
    // the last check expects.
    const hl::SpaceInfo info = fixture.spaceInfo(QStringLiteral("팀"), {first.id(), missing, third.id()});
    fixture.createNote(QStringLiteral("노트"), QStringLiteral("내용"));
    SpaceFileDialog *dialog = fixture.openDialog(info);
    dialog->_toggleNoteSelection(dialog->availableNotes().first());

    hl::test::pressAdd(*dialog);
    // Waits on the progress because the dialog does not close here, so there is no finished signal
    // to wait for.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->run().uploadProgress() == 1.0, runTimeoutMs);

    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->run().completionError().isEmpty());
    QVERIFY(dialog->run().uploadStatus().startsWith(QStringLiteral("오류 발생: ")));
    const QString spaceId = hl::test::spaceIdByStorage(info.storageId);
    // The role filter leaves out rows with other roles, so that only the invited users are
    // compared.
    QCOMPARE(LocalBackend::instance().sql(
                 QStringLiteral("select user_id from public.space_members where space_id = $1 "
                                "and role = 'member'"),
                 {spaceId}),
             (QList<QStringList>{{first.id()}}));
}

// When no item could be stored the creation failed: no space is left behind to pass for a good one,
// the dialog says so with what failed, and its content stays for another try.
void SpaceCreationTest::aRunThatStoresNothingLeavesNoSpace()
{
    IngestFixture fixture;
    // Makes report.txt fail at the embedding step. The address added below fails by itself, so
    // both items are lost, which gives the two failures expected further down.
    fixture.embeddings().refuse(500, QStringLiteral("overloaded"));
    const hl::SpaceInfo info = fixture.spaceInfo(QStringLiteral("빈 공간"));
    SpaceFileDialog *dialog = fixture.openDialog(info);
    dialog->addFiles({PickedFile{
        .name = QStringLiteral("report.txt"), .bytes = QByteArray("text"), .path = std::nullopt}});
    dialog->addYouTubeUrl(QStringLiteral("https://example.com/watch?v=lecture0001"));
    QSignalSpy changed(&dialog->run(), &hl::SpaceCreationRun::changed);

    hl::test::pressAdd(*dialog);
    // Picks the bar that is visible, as there may be several under that name. With none showing it
    // returns an empty string, which fails the startsWith below and lets the wait try again.
    const auto shownBar = [dialog] {
        for (const hl::MessageBar *bar : dialog->findChildren<hl::MessageBar *>(QStringLiteral("messageBar")))
            if (bar->isVisible())
                return bar->text();
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(shownBar().startsWith(QStringLiteral("처리 실패: report.txt: ")), runTimeoutMs);

    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->run().isUploading());
    // The difference from a partly failed run, where a result exists because the space does.
    QVERIFY(!dialog->result().has_value());
    QCOMPARE(dialog->run().failures().size(), 2);
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("uploadFailures"))->isVisible());
    QCOMPARE(hl::test::spaceIdByStorage(info.storageId), QString());
    // Object paths contain the storage id, so an empty filter result means that uploaded files
    // were removed along with the space.
    QCOMPARE(LocalBackend::instance().storedObjects().filter(info.storageId), QStringList());
    QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.space_files")),
             QStringLiteral("0"));
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("spaceFileAdd"))->isEnabled());
}

// With nothing but notes the bar has no steps between start and finish: 0.0, then 0.9 once the
// notes are through, then 1.0. Two notes are used so that a step for each note would show as an
// extra value.
void SpaceCreationTest::onlyNotesMoveTheBarAtTheEnd()
{
    IngestFixture fixture;
    fixture.createNote(QStringLiteral("하나"), QStringLiteral("첫 번째"));
    fixture.createNote(QStringLiteral("둘"), QStringLiteral("두 번째"));
    SpaceFileDialog *dialog = fixture.openDialog(fixture.spaceInfo(QStringLiteral("노트 공간")));
    for (const hl::NoteModel &note : dialog->availableNotes())
        dialog->_toggleNoteSelection(note);
    QList<double> bar;
    // `changed` is also emitted when something other than the progress moves, so repeats are
    // dropped: 0.0, 0.0, 0.9, 1.0 is recorded as 0.0, 0.9, 1.0.
    connect(&dialog->run(), &hl::SpaceCreationRun::changed, this, [&] {
        if (bar.isEmpty() || bar.last() != dialog->run().uploadProgress())
            bar.append(dialog->run().uploadProgress());
    });
    QSignalSpy finished(dialog, &QDialog::finished);

    hl::test::pressAdd(*dialog);
    QVERIFY(waitClosed(finished));
    QCOMPARE(bar, (QList<double>{0.0, 0.9, 1.0}));
}

// Stops the run at a known point, leaves through the close button and its confirmation, then lets
// the late answer in and checks that the rows and the stored objects are gone.
void SpaceCreationTest::leavingMidRunLeavesNothing()
{
    IngestFixture fixture;
    // A transcript service that holds the request until the test lets it answer.
    QTcpSocket *held = nullptr;
    // The handler only keeps the socket and sends no reply, so the run stays suspended at the
    // transcript request for as long as the test needs.
    hl::test::FakeHttpServer transcripts(
        [&held](const hl::test::RecordedRequest &, QTcpSocket *socket) { held = socket; });
    // Set before the run starts, on the same providers the dialog was built with, so that its
    // request goes to the holding server.
    fixture.me().providers().read(hl::transcriptServiceEndpointProvider)->setUrl(transcripts.url());
    const hl::SpaceInfo info = fixture.spaceInfo(QStringLiteral("떠날 공간"));
    SpaceFileDialog *dialog = fixture.openDialog(info);
    dialog->addFiles({PickedFile{
        .name = QStringLiteral("report.txt"), .bytes = QByteArray("text"), .path = std::nullopt}});
    dialog->addYouTubeUrl(QStringLiteral("https://youtu.be/lecture0001"));
    hl::test::pressAdd(*dialog);
    // A held request means the run has reached the video. The file was handled before it, so the
    // next check can expect its row as processed; that row is what the cleanup later has to
    // remove.
    QTRY_VERIFY_WITH_TIMEOUT(held != nullptr, runTimeoutMs);
    // Looked up now because the space will be deleted: afterwards its id could no longer be found
    // through the storage id.
    const QString spaceId = hl::test::spaceIdByStorage(info.storageId);
    QCOMPARE(statusesOf(hl::test::fileRowsOf(spaceId)), QStringList{QStringLiteral("txt:processed")});

    // While it runs: the cards do not react, the remove buttons are gone, "취소" is disabled.
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("filesCard"))->isEnabled());
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("spaceFileCancel"))->isEnabled());
    for (QToolButton *remove : dialog->findChildren<QToolButton *>(QStringLiteral("pendingContentRemove")))
        QVERIFY(!remove->isVisibleTo(dialog));
    // Returns a description of what is wrong, or an empty string. The expected text is "(2/2)"
    // because the file was the first item and the video is the second.
    const QString problem =
        hl::test::checkedScreenshot(*dialog, QStringLiteral("space_file_dialog_running.png"),
                                    QStringLiteral("YouTube 자막 처리 중... (2/2)"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QSignalSpy finished(dialog, &QDialog::finished);
    QSignalSpy cleaned(dialog, &SpaceFileDialog::cleanupFinished);
    QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("spaceFileDialogClose")),
                      Qt::LeftButton);
    QMessageBox *confirmation = nullptr;
    // The assignment inside the condition is repeated on each try, so the pointer is set as soon
    // as the box appears.
    QTRY_VERIFY((confirmation = dialog->findChild<QMessageBox *>(QStringLiteral("uploadExitConfirmation"))));
    QTest::mouseClick(confirmation->findChild<QPushButton *>(QStringLiteral("cancelAndLeave")),
                      Qt::LeftButton);

    // The run stops at its next step: the answer that arrives now is not stored.
    QTRY_VERIFY(dialog->run().isStopped());
    // Stopped is not yet closed: the dialog stays until the suspended step has returned and the
    // cleanup is done.
    QCOMPARE(finished.size(), 0);
    // A complete, successful answer, so if nothing of it is stored the reason is the stop and not
    // a rejected reply.
    const QByteArray answer =
        R"({"success":true,"video_id":"lecture0001","original_url":"https://youtu.be/lecture0001",)"
        R"("language":"ko","total_duration":5,"chunks":[{"text":"늦은 답","start_time":0,"end_time":5}]})";
    hl::test::FakeHttpServer::respond(held, 200, "application/json", answer);
    QVERIFY(cleaned.wait(runTimeoutMs));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!dialog->result());

    auto &backend = LocalBackend::instance();
    QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.spaces where id = $1"), {spaceId}),
             QStringLiteral("0"));
    QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.space_files where space_id = $1"),
                              {spaceId}),
             QStringLiteral("0"));
    QCOMPARE(
        backend.sqlValue(QStringLiteral("select count(*) from public.space_documents where space_id = $1"),
                         {spaceId}),
        QStringLiteral("0"));
    // Files lie in a folder named after the storage id, hence the pattern with "/%" instead of an
    // exact name.
    QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from storage.objects where name like $1"),
                              {QString(info.storageId + QStringLiteral("/%"))}),
             QStringLiteral("0"));
}

// The app quits while a run waits for the transcript service: the provider container the run was
// started with goes, and the run ends at its next step, storing nothing of the late answer and
// touching nothing the container held.
void SpaceCreationTest::aRunWhoseContainerGoesEndsAtItsNextStep()
{
    IngestFixture fixture;
    QTcpSocket *held = nullptr;
    hl::test::FakeHttpServer transcripts(
        [&held](const hl::test::RecordedRequest &, QTcpSocket *socket) { held = socket; });
    // A container of its own, on the heap, so that the test can destroy it in mid-run. The client
    // belongs to the fixture and outlives it, which leaves the container as the only thing that
    // goes away.
    auto providers = std::make_unique<hl::ProviderContainer>();
    hl::useBackendClient(*providers, fixture.me().client());
    providers->read(hl::transcriptServiceEndpointProvider)->setUrl(transcripts.url());
    const hl::SpaceInfo info = fixture.spaceInfo(QStringLiteral("닫힌 앱의 공간"));
    // Shared ownership: the coroutine gets one reference and the test keeps another, so the run
    // can still be asked about its state after it has ended.
    auto run = std::make_shared<hl::SpaceCreationRun>(*providers, info);
    QSignalSpy finished(run.get(), &hl::SpaceCreationRun::finished);
    // Starts with a value on purpose. The final check for an empty result then proves that start
    // returned and wrote "nothing"; an optional that began empty would pass even if it was never
    // written.
    std::optional<QJsonObject> result = QJsonObject{{QStringLiteral("unset"), true}};
    QCoro::Task<void> running = runInto(
        run, {.files = {}, .youtubeUrls = {QStringLiteral("https://youtu.be/lecture0002")}, .notes = {}},
        &result);
    QTRY_VERIFY_WITH_TIMEOUT(held != nullptr, runTimeoutMs);
    const QString spaceId = hl::test::spaceIdByStorage(info.storageId);
    QVERIFY(!spaceId.isEmpty());

    // Must come after the request is held and before the answer is sent, so that the run resumes
    // with its container already gone.
    providers.reset();
    const QByteArray answer =
        R"({"success":true,"video_id":"lecture0002","original_url":"https://youtu.be/lecture0002",)"
        R"("language":"ko","total_duration":5,"chunks":[{"text":"늦은 답","start_time":0,"end_time":5}]})";
    hl::test::FakeHttpServer::respond(held, 200, "application/json", answer);
    QVERIFY(!finished.isEmpty() || finished.wait(runTimeoutMs));
    // The finished signal alone does not show that the coroutine has written `result`; waiting for
    // the task does.
    hl::test::waitFor(std::move(running));
    QVERIFY(!result);
    QVERIFY(!run->isUploading());
    QCOMPARE(LocalBackend::instance().sqlValue(
                 QStringLiteral("select count(*) from public.space_files where space_id = $1"), {spaceId}),
             QStringLiteral("0"));
}

HL_REGISTER_TEST(SpaceCreationTest);

#include "tst_space_creation.moc"
