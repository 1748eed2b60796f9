/*
 * Drives the space edit dialog as its user would, by finding widgets through their object names,
 * clicking them and waiting for the asynchronous work to show. EditFixture supplies the space, its
 * users and the fake services, while a visible parent window receives the message that outlives
 * the dialog. A typical test prepares database rows or a refusal, opens the dialog, waits until it
 * is not busy, acts on a tab and then checks both the message bar and the stored rows. Where a
 * refusal is set relative to the opening of the dialog decides whether the load or a later step
 * meets it.
 */
#include "edit_fixture.h"
#include "features/spaces/view_models/space_edit_session.h"
#include "features/spaces/views/note_selection_dialog.h"
#include "features/spaces/views/space_edit_content_tab.h"
#include "features/spaces/views/space_edit_dialog.h"
#include "features/spaces/views/space_edit_info_tab.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/console_capture.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/message_bar.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <algorithm>
#include <memory>

using hl::SpaceEditDialog;
using hl::test::EditFixture;
using hl::test::LocalBackend;

namespace {

// For waits that depend on the backend or the fake services. The plain QTRY macros give up after
// Qt's default of five seconds.
constexpr int editLiveTimeoutMs = 30000;

// Gives the text of the first visible bar below the window, or an empty string. The search goes
// through nested children, and a bar inside a closed dialog is not visible and is passed over.
// That is why tests ask the dialog while it is open and the parent window once it has closed.
QString editBarText(QWidget &window)
{
    for (hl::MessageBar *bar : window.findChildren<hl::MessageBar *>(QStringLiteral("messageBar"))) {
        if (bar->isVisible())
            return bar->text();
    }
    return {};
}

// Writes a stored file straight into the tables, without the processor: a row marked "processed"
// and one chunk with a constant vector of 1536 values. The single chunk lets a test see that
// removing the file also removes its content.
void addEditRow(const QString &spaceId, const QString &fileId, const QString &name, const QString &ext)
{
    LocalBackend::instance().sql(
        QStringLiteral("insert into public.space_files (file_id, space_id, file_name, file_ext, status) "
                       "values ($1, $2, $3, $4, 'processed')"),
        {fileId, spaceId, name, ext});
    LocalBackend::instance().sql(
        QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding, metadata) "
                       "values ($1, $2, 'old text', array_fill(0.01, array[1536])::real[]::vector, '{}')"),
        {spaceId, fileId});
}

// The text must match in full. A label on the tab that is not showing is not visible and does not
// count, so the right tab has to be current first.
bool shownLabel(QWidget &widget, const QString &text)
{
    const auto labels = widget.findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(),
                       [&text](const QLabel *label) { return label->isVisible() && label->text() == text; });
}

// Goes from the name label to its parent, the entry, and takes the remove button found there. It
// returns null while the name is not listed, which lets tests use it as the condition to wait for.
// With two entries of the same name the first one found wins.
QPushButton *removeMarkOf(SpaceEditDialog &dialog, const QString &shownName)
{
    for (QLabel *name : dialog.findChildren<QLabel *>(QStringLiteral("editEntryName"))) {
        if (name->text() == shownName)
            return name->parentWidget()->findChild<QPushButton *>(QStringLiteral("editEntryRemove"));
    }
    return nullptr;
}

} // namespace

// The edit dialog against the local backend, offscreen, with the model and transcript services faked.
class SpaceEditDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The window is shown because a message bar inside it counts as visible only when the window
    // is visible too.
    void init()
    {
        m_fixture = std::make_unique<EditFixture>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1400, 1000);
        m_window->show();
    }

    void cleanup()
    {
        // The window goes first: it is the parent given to the dialogs, and those were built with
        // providers that belong to the fixture.
        m_window.reset();
        m_fixture.reset();
    }

    // Both tabs as the owner first sees them, with the current member chosen and the stored files
    // grouped by kind.
    void tabsShowTheSpace()
    {
        hl::test::SpacesUser &junho = m_fixture->user(QStringLiteral("junho"));
        // Waited for before the dialog is built, so that the member is already stored when the
        // dialog loads its list.
        hl::test::waitFor(m_fixture->owner().repository().addMember(m_fixture->space().id, junho.id()));
        addEditRow(m_fixture->space().id, QStringLiteral("1_1"), QStringLiteral("판례.pdf"),
                   QStringLiteral("pdf"));
        addEditRow(m_fixture->space().id, QStringLiteral("note_n1_1"), QStringLiteral("회의록"),
                   QStringLiteral("note"));
        // Takes the space read again, since the member was added after the fixture made it.
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->reloadSpace());
        dialog->show();

        // The members arrive after the dialog is shown, so the count is waited for before the
        // selection is compared.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->infoTab()->selectedMembers().size(), 1, editLiveTimeoutMs);
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(dialog->infoTab()->title(), QStringLiteral("법률 자료"));
        QCOMPARE(dialog->infoTab()->category(), QStringLiteral("법률"));
        QCOMPARE(dialog->infoTab()->memberIds(), QStringList{junho.id()});
        QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("editMemberSearch"))->isVisible());
        // The returned text describes what is wrong with the picture and is empty when nothing is.
        QString problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("space_edit_info_tab.png"),
                                                      QStringLiteral("멤버 관리"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Index 1 is the content tab. The stored files are waited for next, because they load
        // asynchronously.
        dialog->findChild<QTabWidget *>(QStringLiteral("editTabs"))->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(removeMarkOf(*dialog, QStringLiteral("회의록")), editLiveTimeoutMs);
        // Queued through the session directly, as this test is about how pending entries look and
        // not about how they are entered.
        dialog->session().addPendingUrl(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"));
        // 512 bytes are half of 1024, which the tab must show as "0.50 KB".
        dialog->session().addPendingFile(hl::PickedFile{
            .name = QStringLiteral("계약서.txt"), .bytes = QByteArray(512, 'a'), .path = std::nullopt});
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("editPendingSection"))->isVisible());
        QTRY_VERIFY(shownLabel(*dialog, QStringLiteral("추가 대기중인 항목")));
        QVERIFY(shownLabel(*dialog, QStringLiteral("0.50 KB")));
        problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("space_edit_content_tab.png"),
                                              QStringLiteral("추가 대기중인 항목"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A stored file whose processing failed is marked "처리 실패" in the content tab too, as wherever
    // a space's files are listed; the others are not.
    void aFailedFileIsMarkedInTheContentTab()
    {
        addEditRow(m_fixture->space().id, QStringLiteral("1_1"), QStringLiteral("판례.pdf"),
                   QStringLiteral("pdf"));
        addEditRow(m_fixture->space().id, QStringLiteral("2_1"), QStringLiteral("스캔.pdf"),
                   QStringLiteral("pdf"));
        // addEditRow stores files as "processed", so the failure is written afterwards, for the
        // second file alone.
        LocalBackend::instance().sql(
            QStringLiteral("update public.space_files set status = 'error' where file_id = '2_1'"));
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        dialog->show();
        dialog->findChild<QTabWidget *>(QStringLiteral("editTabs"))->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(removeMarkOf(*dialog, QStringLiteral("스캔.pdf")), editLiveTimeoutMs);
        // Looks for the mark inside the entry of the given file, so a mark on another entry is not
        // taken for it. The entry must already be listed, as the pointer from removeMarkOf is used
        // unchecked. A missing or hidden mark gives an empty string.
        const auto failureMarkOf = [&](const QString &shownName) {
            const QWidget *entry = removeMarkOf(*dialog, shownName)->parentWidget();
            const auto *mark = entry->findChild<QLabel *>(QStringLiteral("fileFailure"));
            return mark && mark->isVisible() ? mark->text() : QString();
        };
        // The failed file is waited for first. By then the marks are drawn, so the empty result
        // for the other file is not just a matter of asking too early.
        QTRY_COMPARE(failureMarkOf(QStringLiteral("스캔.pdf")), QStringLiteral("처리 실패"));
        QCOMPARE(failureMarkOf(QStringLiteral("판례.pdf")), QString());
        const QString problem = hl::test::checkedScreenshot(
            *dialog, QStringLiteral("space_edit_failed_file.png"), QStringLiteral("처리 실패"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Through the dialog: a stored note is removed, a file and a video are queued, the title and
    // members change, and "저장" writes it all and closes with true after the work.
    void addRemoveAndSave()
    {
        hl::test::SpacesUser &junho = m_fixture->user(QStringLiteral("junho"));
        addEditRow(m_fixture->space().id, QStringLiteral("note_n1_1"), QStringLiteral("회의록"),
                   QStringLiteral("note"));
        // The queued file holds a single "x". The parser's answer supplies its one page of text,
        // from which the one chunk expected at the end is made.
        m_fixture->parser().setAnswer(
            hl::test::FakeDocumentParseServer::pages({QStringLiteral("계약 조건")}));
        // One short transcript piece, so the video too ends with a single chunk.
        QJsonObject transcript{{"video_id", "abcdefghijk"},
                               {"original_url", "https://www.youtube.com/watch?v=abcdefghijk"},
                               {"chunks", QJsonArray{QJsonObject{{"text", "기본권 강의"}}}}};
        m_fixture->transcript = transcript;
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        // Attached before anything can close the dialog, as a spy records only the signals sent
        // after it was made.
        QSignalSpy finished(dialog, &QDialog::finished);
        dialog->show();
        QTRY_VERIFY(!dialog->isBusy());
        auto *content = dialog->contentTab();
        dialog->findChild<QTabWidget *>(QStringLiteral("editTabs"))->setCurrentIndex(1);

        QTRY_VERIFY_WITH_TIMEOUT(removeMarkOf(*dialog, QStringLiteral("회의록")), editLiveTimeoutMs);
        // Removing a stored entry does not wait for the save: once confirmed, it takes effect at
        // once, and the chunk count is already 0 before "저장" is clicked.
        removeMarkOf(*dialog, QStringLiteral("회의록"))->click();
        QTRY_VERIFY(dialog->findChild<hl::ConfirmDeleteDialog *>());
        dialog->findChild<hl::ConfirmDeleteDialog *>()
            ->findChild<QPushButton *>(QStringLiteral("deleteButton"))
            ->click();
        QTRY_COMPARE_WITH_TIMEOUT(editBarText(*dialog), QStringLiteral("\"회의록\"이(가) 삭제되었습니다."),
                                  editLiveTimeoutMs);
        QCOMPARE(m_fixture->chunkCount(), 0);

        // Stands in for the file dialog and returns the same file at each call. The coroutine
        // lambda captures nothing, so it does not depend on locals that might be gone when it
        // resumes.
        content->setFilePicker([](QWidget *) -> QCoro::Task<QList<hl::PickedFile>> {
            co_return QList<hl::PickedFile>{hl::PickedFile{
                .name = QStringLiteral("계약서.txt"), .bytes = QByteArray("x"), .path = std::nullopt}};
        });
        hl::test::waitFor(content->addFiles());
        // The second call offers a name that is already queued. It must be turned down with a
        // message and leave one pending file.
        hl::test::waitFor(content->addFiles());
        QCOMPARE(editBarText(*dialog), QStringLiteral("파일 \"계약서.txt\"은 이미 존재합니다."));
        QCOMPARE(dialog->session().pendingFiles().size(), 1);
        dialog->findChild<QPushButton *>(QStringLiteral("addYouTubeCard"))->click();
        QTRY_VERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("youtubeUrlField")));
        // The spaces around the address are deliberate: the queued address is expected without
        // them.
        dialog->findChild<QLineEdit *>(QStringLiteral("youtubeUrlField"))
            ->setText(QStringLiteral(" https://www.youtube.com/watch?v=abcdefghijk "));
        dialog->findChild<QPushButton *>(QStringLiteral("youtubeAddButton"))->click();
        QCOMPARE(dialog->session().pendingUrls(),
                 QStringList{QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk")});

        // Entered with spaces at both ends, while the stored title checked below has none.
        dialog->findChild<QLineEdit *>(QStringLiteral("editTitleField"))
            ->setText(QStringLiteral("  새 제목 "));
        dialog->findChild<QLineEdit *>(QStringLiteral("editMemberSearch"))->setText(QStringLiteral("jun"));
        // Search results arrive asynchronously after the text changes, and the selection below is
        // taken from them, so an empty list must be waited out.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->infoTab()->searchResults().isEmpty(), editLiveTimeoutMs);
        QCOMPARE(dialog->infoTab()->searchResults().first().id, junho.id());
        dialog->infoTab()->setSelectedMembers(dialog->infoTab()->searchResults());

        // The save covers the queued file, the video, the title and the member together, and the
        // dialog finishes after that work. The rows can therefore be read below without further
        // waiting.
        dialog->findChild<QPushButton *>(QStringLiteral("editSaveButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, editLiveTimeoutMs);

        // The first argument of the first recorded signal is the dialog's result code.
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        // Read from the parent window, because the dialog has closed and its own bar can no longer
        // be seen.
        QCOMPARE(editBarText(*m_window), QStringLiteral("공간이 성공적으로 업데이트되었습니다."));
        // A row reads as name, extension, status and chunk count. The removed note must be absent
        // from the list.
        QCOMPARE(m_fixture->fileRows(),
                 QStringList({QStringLiteral("YouTube_abcdefghijk|youtube|processed|1"),
                              QStringLiteral("계약서.txt|txt|processed|1")}));
        QCOMPARE(m_fixture->reloadSpace().title, QStringLiteral("새 제목"));
        QCOMPARE(m_fixture->memberRows(), QStringList{junho.id() + QStringLiteral(":member")});
    }

    // "노트 추가": the picker offers the notes not in the space yet; "<n>개 추가" queues the choice in
    // the order it was made, "취소" queues nothing.
    void notesAreChosenInThePicker_data()
    {
        // Holds the object name of the button that closes the picker, so both cases run through
        // the same steps up to that click.
        QTest::addColumn<QString>("closeWith");
        QTest::addColumn<QStringList>("queued");
        QTest::newRow("add") << QStringLiteral("noteSelectionDone") << QStringList{"예산", "회의록"};
        QTest::newRow("cancel") << QStringLiteral("noteSelectionCancel") << QStringList();
    }

    void notesAreChosenInThePicker()
    {
        QFETCH(QString, closeWith);
        QFETCH(QStringList, queued);
        // Oldest first, as the picker lists them.
        for (const QString &title : {QStringLiteral("회의록"), QStringLiteral("예산")})
            LocalBackend::instance().sql(
                QStringLiteral(
                    "insert into public.notes (title, content, creator_id, created_at) values "
                    "($1, '[{\"insert\":\"내용\\n\"}]'::jsonb, $2, now() - interval '1 hour' * $3)"),
                {title, m_fixture->owner().id(), title == u"회의록" ? 2 : 1});
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        dialog->show();
        QTRY_VERIFY(!dialog->isBusy());
        dialog->findChild<QTabWidget *>(QStringLiteral("editTabs"))->setCurrentIndex(1);
        // Until the notes have loaded the card only tells that there is nothing to add.
        const auto openedPicker = [dialog] {
            if (!dialog->findChild<hl::NoteSelectionDialog *>())
                dialog->findChild<QPushButton *>(QStringLiteral("addNoteCard"))->click();
            return dialog->findChild<hl::NoteSelectionDialog *>();
        };
        QTRY_VERIFY_WITH_TIMEOUT(openedPicker(), editLiveTimeoutMs);
        hl::NoteSelectionDialog *picker = openedPicker();
        auto *done = picker->findChild<QPushButton *>(QStringLiteral("noteSelectionDone"));
        // With nothing chosen the button is disabled and carries its plain text. The count appears
        // in it after the choice.
        QVERIFY(!done->isEnabled());
        QCOMPARE(done->text(), QStringLiteral("완료"));
        QList<QWidget *> rows = picker->findChildren<QWidget *>(QStringLiteral("noteSelectionRow"));
        QCOMPARE(rows.size(), 2);
        // The rows are clicked against their listed order. "회의록" is two hours old and stands at
        // index 0, "예산" is one hour old and stands at index 1, so clicking 1 and then 0 must queue
        // "예산" before "회의록".
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QTest::mouseClick(rows[0], Qt::LeftButton);
        QCOMPARE(done->text(), QStringLiteral("2개 추가"));
        QVERIFY(rows[0]->property("selected").toBool() && rows[1]->property("selected").toBool());
        const QString problem = hl::test::checkedScreenshot(
            *picker, QStringLiteral("space_edit_note_picker.png"), QStringLiteral("노트 선택"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        picker->findChild<QPushButton *>(closeWith)->click();
        // findChild also finds a hidden picker, so this waits until the picker is really gone from
        // the dialog and not merely closed.
        QTRY_VERIFY(!dialog->findChild<hl::NoteSelectionDialog *>());
        QStringList titles;
        for (const hl::NoteModel &note : dialog->session().pendingNotes())
            titles << note.title;
        QCOMPARE(titles, queued);
    }

    // The model server refusing during the save: the row ends "error" and the user is told which
    // item failed, instead of a plain success.
    void aModelServerFailureIsTold()
    {
        // Set before the save, so the note's embedding request is met with the refusal.
        m_fixture->embeddings().refuse(500, QStringLiteral("overloaded"));
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        QSignalSpy finished(dialog, &QDialog::finished);
        dialog->show();
        QTRY_VERIFY(!dialog->isBusy());
        NoteModelList notes{
            EditFixture::note(QStringLiteral("n1"), QStringLiteral("회의록"), QStringLiteral("안건"))};
        dialog->session().addPendingNotes(notes);

        dialog->findChild<QPushButton *>(QStringLiteral("editSaveButton"))->click();
        // The dialog still closes when an item fails. The failure shows in the row and in the
        // message, not in a dialog that stays open.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, editLiveTimeoutMs);

        // The row is kept with status "error" and no chunks, so the failed note remains listed in
        // the space.
        QCOMPARE(m_fixture->fileRows(), QStringList{QStringLiteral("회의록|note|error|0")});
        // The message must give both the number of failed items and the name of the note, and it
        // appears on the parent window since the dialog is closed.
        const QString bar = editBarText(*m_window);
        QVERIFY2(bar.contains(QStringLiteral("1개 항목을 처리하지 못했습니다")) &&
                     bar.contains(QStringLiteral("회의록")),
                 qPrintable(bar));
    }

    // The file card opens the toolkit's picker in the home folder without an event loop of its own,
    // and what is picked there is queued.
    void theFileCardQueuesWhatIsPicked()
    {
        // The folder is deleted when this object goes out of scope, so the file has to be read
        // before the test ends. The wait for the pending file below sees to that.
        QTemporaryDir folder;
        QFile picked(folder.filePath(QStringLiteral("판례.txt")));
        QVERIFY(picked.open(QIODevice::WriteOnly));
        picked.write("x");
        // Closing flushes the byte to disk before the dialog reads the file.
        picked.close();
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        dialog->show();
        QTRY_VERIFY(!dialog->isBusy());
        dialog->findChild<QTabWidget *>(QStringLiteral("editTabs"))->setCurrentIndex(1);

        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("addFileCard")), Qt::LeftButton);
        // Looked up right after the click without a wait. This works because the click returns
        // with the picker already open; a picker run with exec() would hold the test inside
        // mouseClick.
        QFileDialog *picker = dialog->findChild<QFileDialog *>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->directory().absolutePath(), QDir::homePath());
        picker->selectFile(picked.fileName());
        // QFileDialog declares accept() as protected while it is public in QDialog, hence the
        // cast. The call is virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(picker)->accept(); // as the picker's own button does
        // The picked file is queued asynchronously after the picker is accepted.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->session().pendingFiles().size(), 1, editLiveTimeoutMs);
        QCOMPARE(dialog->session().pendingFiles().first().name, QStringLiteral("판례.txt"));
    }

    // The backend refusing the save: the dialog stays open and says so in the product's words, with
    // the backend's own text on the console only.
    void aRefusedSaveIsToldInTheProductsWords()
    {
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        dialog->show();
        QTRY_VERIFY(!dialog->isBusy());
        dialog->findChild<QLineEdit *>(QStringLiteral("editTitleField"))->setText(QStringLiteral("새 제목"));
        // Placed after the dialog has loaded, so that the refusal meets the save and not the
        // opening.
        const hl::test::RefusedPrivilege refused(QStringLiteral("update"), QStringLiteral("public.spaces"));
        // Started before the click, so the backend's text is captured when the save fails.
        hl::test::ConsoleCapture console;

        dialog->findChild<QPushButton *>(QStringLiteral("editSaveButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!editBarText(*dialog).isEmpty(), editLiveTimeoutMs);
        // Compared in full, which also proves that the backend's own text is not part of the
        // message.
        QCOMPARE(editBarText(*dialog),
                 QStringLiteral("업데이트 실패: 변경 내용을 저장하지 못했습니다. 다시 시도해 주세요."));
        QTRY_VERIFY(!dialog->isBusy());
        // The dialog must be idle and still open, so the user can try again with the edited title
        // in place.
        QVERIFY(dialog->isVisible());
        QVERIFY(console.text().contains(QStringLiteral("permission denied")));
    }

    // A list the dialog cannot load says so. Without the members it does not save: that would write
    // an empty member list over the stored one.
    void aRefusedLoadSaysSo_data()
    {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("lead");
        // Tells whether the save button must be enabled after the failed load.
        QTest::addColumn<bool>("saves");
        QTest::newRow("members") << QStringLiteral("public.space_members")
                                 << SpaceEditDialog::membersFailedLead << false;
        // Without the notes the picker has nothing to offer, but the stored space is not at risk,
        // so saving stays possible.
        QTest::newRow("notes") << QStringLiteral("public.notes") << SpaceEditDialog::notesFailedLead << true;
    }

    void aRefusedLoadSaysSo()
    {
        QFETCH(QString, relation);
        QFETCH(QString, lead);
        QFETCH(bool, saves);
        hl::test::SpacesUser &junho = m_fixture->user(QStringLiteral("junho"));
        // Stored before the refusal begins, so there is a member whose loss the last check would
        // notice.
        hl::test::waitFor(m_fixture->owner().repository().addMember(m_fixture->space().id, junho.id()));
        // Unlike in the save tests, this comes before the dialog is built, since here it is the
        // first load that must fail.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"), relation);
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        dialog->show();
        // Compares just the beginning of the message, because what follows the lead is not the
        // subject of this test.
        QTRY_VERIFY2_WITH_TIMEOUT(editBarText(*dialog).startsWith(lead), qPrintable(editBarText(*dialog)),
                                  editLiveTimeoutMs);
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("editSaveButton"))->isEnabled(), saves);
        // The stored member must have survived the failed load in both cases.
        QCOMPARE(m_fixture->memberRows(), QStringList{junho.id() + QStringLiteral(":member")});
    }

    // Files picked while the stored ones cannot be read are not queued, and the user learns why.
    void aRefusedFileListQueuesNothing()
    {
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        dialog->show();
        QTRY_VERIFY(!dialog->isBusy());
        dialog->contentTab()->setFilePicker([](QWidget *) -> QCoro::Task<QList<hl::PickedFile>> {
            co_return QList<hl::PickedFile>{hl::PickedFile{
                .name = QStringLiteral("계약서.txt"), .bytes = QByteArray("x"), .path = std::nullopt}};
        });
        // Set after the dialog has finished loading, so it is the reading of the stored files
        // during addFiles that fails. Without that list a name already in the space could not be
        // recognised, so nothing may be queued.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"),
                                                 QStringLiteral("public.space_files"));
        hl::test::waitFor(dialog->contentTab()->addFiles());
        // The lead comes from the content tab's own constant, so the test follows a change of its
        // wording.
        QVERIFY2(editBarText(*dialog).startsWith(hl::SpaceEditContentTab::filesFailedLead),
                 qPrintable(editBarText(*dialog)));
        QVERIFY(dialog->session().pendingFiles().isEmpty());
    }

    // A member the backend refuses to add is named among what the save could not do, instead of a
    // plain success.
    void aRefusedMemberIsNamed()
    {
        hl::test::SpacesUser &junho = m_fixture->user(QStringLiteral("junho"));
        auto *dialog =
            new SpaceEditDialog(m_fixture->owner().providers(), m_window.get(), m_fixture->space());
        QSignalSpy finished(dialog, &QDialog::finished);
        dialog->show();
        QTRY_VERIFY(!dialog->isBusy());
        dialog->findChild<QLineEdit *>(QStringLiteral("editMemberSearch"))->setText(QStringLiteral("jun"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->infoTab()->searchResults().isEmpty(), editLiveTimeoutMs);
        QCOMPARE(dialog->infoTab()->searchResults().first().id, junho.id());
        dialog->infoTab()->setSelectedMembers(dialog->infoTab()->searchResults());
        // Refuses the insert alone, and after the search has finished, so finding and choosing the
        // member still works and the save is what fails.
        const hl::test::RefusedPrivilege refused(QStringLiteral("insert"),
                                                 QStringLiteral("public.space_members"));

        dialog->findChild<QPushButton *>(QStringLiteral("editSaveButton"))->click();
        // A refused member does not keep the dialog open: the save goes through to its end and
        // reports what was left undone.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, editLiveTimeoutMs);
        const QString said = editBarText(*m_window);
        // The entry starts with the session's name for adding members, followed by a colon and a
        // space.
        QVERIFY2(said.contains(hl::SpaceEditSession::memberAdditionName + QStringLiteral(": ")),
                 qPrintable(said));
        QVERIFY(m_fixture->memberRows().isEmpty());
    }

private:
    using NoteModelList = QList<hl::NoteModel>;

    // Declared before the window, so that the window would also be destroyed first by the class
    // itself, in the same order as in cleanup.
    std::unique_ptr<EditFixture> m_fixture;
    std::unique_ptr<QWidget> m_window;
};

// The class has Q_OBJECT and lives in a .cpp file, so its moc output is included after it.
HL_REGISTER_TEST(SpaceEditDialogTest);
#include "tst_space_edit_dialog.moc"
