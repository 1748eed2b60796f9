/*
 * Drives a real NoteEditorPane against a local backend and checks both what the pane shows and
 * what the database holds. Tests store a note as alice, open it in the window of its owner or of
 * bob as reader, act through clicks and keys, and then poll, since answers arrive asynchronously.
 * SQL read directly from the backend confirms the stored outcome independently of the pane's own
 * state. Failures are produced by guard objects that make the backend refuse or disappear while
 * they live, so where a guard is created decides which request it hits.
 */
#include "base/async/exit_saves.h"
#include "base/error/failure_cause.h"
#include "base/state/provider_container.h"
#include "features/collab/views/create_merge_request_dialog.h"
#include "features/accounts/views/donation_dialog.h"
#include "features/collab/views/note_chat_panel.h"
#include "features/collab/views/note_comment_section.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/views/pane/contributor_avatar.h"
#include "features/notes/views/pane/note_action_column.h"
#include "features/notes/views/pane/note_contributors_block.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "features/notes/views/pane/note_info_row.h"
#include "features/notes/views/pane/note_stat_item.h"
#include "features/notes/views/pane/note_visibility_switch.h"
#include "features/notes/views/pane/rotating_plus_button.h"
#include "pane_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/pointer_clicks.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <optional>

using hl::NoteEditorPane;
using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::PaneFixture;

namespace {

// Milliseconds, as an upper limit: the polling checks go on as soon as their condition holds, so a
// long limit costs time only when a test fails.
constexpr int paneWait = 10000;

// Joins both flags into one text, is_shared first, so a single comparison checks them together: a
// freshly published note reads "true/true", a private one "false/false".
const QString sharedFlags =
    QStringLiteral("select is_shared::text || '/' || can_fork::text from public.notes where id = $1");
const QString publishHint =
    QStringLiteral("노트가 공개모드로 변경되었습니다. 노트를 수정하려면 Fork를 생성해주세요.");

QString flagsOf(const QString &noteId)
{
    return LocalBackend::instance().sqlValue(sharedFlags, {noteId});
}

// Sends the press and release to the widget itself, whatever may lie over it on the screen. Tests
// that care about what the pointer really hits use clickWhereShown with a window position instead.
// A null widget, such as an action button that is not offered, fails the test before rect() is
// reached.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void expand(NoteEditorPane &pane)
{
    // The main button is clicked only while the buttons are closed, so calling this on an open
    // pane sends no click and merely waits for the button to finish turning.
    if (!pane.buttonsExpanded())
        click(pane.actionColumn()->mainButton());
    // The turn is animated, so the state alone does not tell that it has ended. Waiting for the
    // final 45 degrees keeps later screenshots and clicks from meeting a half-turned button.
    QTRY_COMPARE_WITH_TIMEOUT(pane.actionColumn()->mainButton()->angle(), 45.0, paneWait);
}

// Waits until the row of a shared note shows the publisher's name and the contributors, not spinners.
void waitForProfiles(NoteEditorPane &pane, const QString &publisher)
{
    // The lambda is called inside the macro's expression, so each poll searches the labels afresh
    // and finds ones created after the wait began. Hidden labels with the same text do not count.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QLabel *label : pane.infoRow()->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == publisher)
                    return true;
            }
            return false;
        }(),
        paneWait);
    // Waits for the label of an empty contributors block, so this helper suits only notes without
    // merged requests; with a contributor present it would run into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(pane.infoRow()->findChild<QLabel *>(QStringLiteral("noContributors")), paneWait);
}

// A merge request on `noteId` by `requesterId` in `status`, written as the backend holds one.
void storeRequest(const QString &noteId, const QString &requesterId, const QString &status)
{
    // One snapshot serves as both the previous version and the fork, because $2 is used twice in
    // the second insert. Each call adds a new snapshot and a new request, so calling twice for one
    // requester gives that user two requests on the note.
    auto &backend = LocalBackend::instance();
    const QString fork =
        backend.sqlValue(QStringLiteral("insert into public.note_forks (title, creator_id, original_note_id) "
                                        "values ('v', $1, $2) returning id"),
                         {requesterId, noteId});
    backend.sql(
        QStringLiteral("insert into public.merge_requests (original_note_id, previous_version_note_id, "
                       "forked_note_id, title, description, creator_id, status) "
                       "values ($1, $2, $2, 't', 'd', $3, $4)"),
        {noteId, fork, requesterId, status});
}

// For as long as this lives the backend refuses every note snapshot whose title holds `word`: a
// failure of the second of the two snapshots a merge request stores.
class RefusedSnapshotTitle
{
public:
    // The check passes a title only when the word's position in it is 0, meaning absent. With
    // "Rainy", the title "산책 일지" gives 0 and is stored, while "Rainy 산책 일지" gives 1 and is
    // refused. Adding the constraint also checks the rows already there, so none may hold the word
    // yet. The word is placed inside a quoted SQL literal and must contain no single quote.
    explicit RefusedSnapshotTitle(const QString &word)
    {
        LocalBackend::instance().sql(
            QStringLiteral("alter table public.note_forks add constraint refused_snapshot_title "
                           "check (position('%1' in title) = 0)")
                .arg(word));
    }
    // Dropping the constraint lets later inserts through again. Its name is fixed, so only one
    // object of this class can be alive at a time.
    ~RefusedSnapshotTitle()
    {
        LocalBackend::instance().sql(
            QStringLiteral("alter table public.note_forks drop constraint refused_snapshot_title"));
    }

    // A copy would drop the same constraint a second time on destruction, when it no longer
    // exists.
    RefusedSnapshotTitle(const RefusedSnapshotTitle &) = delete;
    RefusedSnapshotTitle &operator=(const RefusedSnapshotTitle &) = delete;
};

} // namespace

// Tests declare their PaneFixture before any guard that makes the backend refuse or stop. Locals
// are destroyed in reverse order, so the backend's normal behaviour returns while the fixture, its
// windows and its users still exist.
class NoteEditorPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again before each data row, so counts such
    // as "0" merge requests can be taken over a whole table without filtering by note.
    void init() { LocalBackend::instance().reset(); }

    void publishingTogglesTheRowAndTheFlags()
    {
        PaneFixture fixture;
        const QString noteId =
            fixture.aliceNote({QStringLiteral("산책 일지"), QStringLiteral("맑음")}, false);
        NoteEditorPane *pane =
            fixture.openPane(fixture.aliceWindow(), fixture.stored(fixture.alice(), noteId));
        hl::NoteInfoRow *row = pane->infoRow();

        // A private note: no blocks but the owner's switch.
        QVERIFY(row->visibilitySwitch());
        QCOMPARE(row->visibilitySwitch()->text(), QStringLiteral("Private"));
        QVERIFY(!row->likesTile());
        QVERIFY(!row->contributors());
        QVERIFY(!pane->controller().isReadOnly());

        // Publishing is checked from the database inwards: first the stored flags, then the end of
        // the pending state, then the row. The stored flags can change before the pane has handled
        // the answer, so the checks on the row must not start at the first of these.
        click(row->visibilitySwitch());
        QTRY_COMPARE_WITH_TIMEOUT(flagsOf(noteId), QStringLiteral("true/true"), paneWait);
        QTRY_VERIFY_WITH_TIMEOUT(!pane->viewModel().isSharePending(), paneWait);
        QCOMPARE(hl::test::shownMessageBar(*pane), publishHint);
        QCOMPARE(row->visibilitySwitch()->text(), QStringLiteral("Public"));
        QVERIFY(row->likesTile());
        QVERIFY(row->quotesTile());
        QVERIFY(row->contributors());
        // The stored time is UTC but the row shows a local date, so the expected value takes the
        // same conversion. At UTC-8, 05:06:07 on 4 March is still 3 March, and a fixed date text
        // would fail there.
        QCOMPARE(
            row->latestUpdate()->text(),
            QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).toLocalTime().date().toString(Qt::ISODate));
        QVERIFY(pane->controller().isReadOnly());
        waitForProfiles(*pane, QStringLiteral("alice"));
        // The helper returns a description of what is wrong, empty when nothing is, and QVERIFY2
        // prints it. The profiles are awaited first so that the picture does not depend on how
        // fast they load.
        const QString problem = hl::test::checkedScreenshot(
            fixture.aliceWindow(), QStringLiteral("note_editor_pane.png"), publishHint);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The same switch takes the note back. Both flags must fall together, the tiles must go
        // and the text must become editable again, which shows that read-only follows the shared
        // state even for the owner.
        click(row->visibilitySwitch());
        QTRY_COMPARE_WITH_TIMEOUT(flagsOf(noteId), QStringLiteral("false/false"), paneWait);
        QTRY_COMPARE_WITH_TIMEOUT(row->visibilitySwitch()->text(), QStringLiteral("Private"), paneWait);
        QVERIFY(!row->likesTile());
        QVERIFY(!pane->controller().isReadOnly());
    }

    // Publishing the backend refuses, or cannot take because it is gone, puts the switch back and says
    // why in the product's words; what the backend answered is for the log.
    void refusedPublishingRestoresTheSwitch_data()
    {
        // Both rows expect the same opening sentence and differ only in the cause after it, so the
        // test tells a refusal apart from a lost connection.
        QTest::addColumn<bool>("backendGone");
        QTest::addColumn<QString>("told");
        const QString lead = QStringLiteral("공유 상태 변경 중 오류가 발생했습니다: ");
        QTest::newRow("refused") << false << lead + QStringLiteral("이 노트에 대한 권한이 없습니다.");
        QTest::newRow("backend gone")
            << true << lead + QStringLiteral("서버에 연결할 수 없습니다. 잠시 후 다시 시도해주세요.");
    }

    void refusedPublishingRestoresTheSwitch()
    {
        QFETCH(bool, backendGone);
        QFETCH(QString, told);
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("비밀 메모")}, false);
        NoteEditorPane *pane =
            fixture.openPane(fixture.aliceWindow(), fixture.stored(fixture.alice(), noteId));
        // Optionals let the failure begin only after the note is stored and the pane is open, and
        // let each data row create just one of the two. A guard created earlier would already
        // disturb the setup.
        std::optional<hl::test::RefusedPrivilege> refused;
        std::optional<hl::test::StoppedBackend> stopped;
        if (backendGone)
            stopped.emplace();
        else
            refused.emplace(QStringLiteral("update"), QStringLiteral("public.notes"));

        click(pane->infoRow()->visibilitySwitch());
        QTRY_VERIFY_WITH_TIMEOUT(!pane->viewModel().isSharePending(), paneWait);
        QCOMPARE(hl::test::shownMessageBar(*pane), told);
        // Ends the outage before flagsOf has to query the same backend below. In the "refused" row
        // the optional is empty and this does nothing; the refused update right stays in force, as
        // only reading follows.
        stopped.reset();
        QCOMPARE(pane->infoRow()->visibilitySwitch()->text(), QStringLiteral("Private"));
        // The rollback has to reach each place that carries the state: the switch, both flags of
        // the note in the view model, the editor's read-only mode, the tiles and the stored row.
        QVERIFY(!pane->viewModel().note().isShared);
        QVERIFY(!pane->viewModel().note().canFork);
        QVERIFY(!pane->controller().isReadOnly());
        QVERIFY(!pane->infoRow()->likesTile());
        QCOMPARE(flagsOf(noteId), QStringLiteral("false/false"));
    }

    // Follows one proposal through both users: bob reads the shared note, forks it, types, and
    // submits a request through the dialog; then the database is compared and alice's pane is
    // opened to see the request counted. Later steps rely on the state left by the earlier ones,
    // so the order matters.
    void forkEditAndMergeRequestReachTheOwner()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("산책 일지"), QStringLiteral("맑음")}, true);
        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));

        // Another user's shared note: read-only, no switch, and the reader's actions.
        QVERIFY(bobs->controller().isReadOnly());
        QVERIFY(!bobs->infoRow()->visibilitySwitch());
        // A closed column reports no actions at all, so the list of what a reader may do is
        // compared only after expand.
        QVERIFY(bobs->actionColumn()->shownActions().isEmpty());
        waitForProfiles(*bobs, QStringLiteral("alice"));
        expand(*bobs);
        QCOMPARE(bobs->actionColumn()->shownActions(),
                 QStringList(
                     {QStringLiteral("create Fork"), QStringLiteral("Comments"), QStringLiteral("History")}));
        const QString actions =
            hl::test::checkedScreenshot(fixture.bobWindow(), QStringLiteral("note_editor_pane_actions.png"));
        QVERIFY2(actions.isEmpty(), qPrintable(actions));

        click(bobs->actionColumn()->actionButton(QStringLiteral("create Fork")));
        // Checked without waiting: fork mode starts within the click itself, and the snapshots are
        // stored only when a request is submitted.
        QVERIFY(!bobs->controller().isReadOnly());
        QVERIFY(bobs->viewModel().forkState().isForkMode);
        // The buttons closed for the typing; open again, they offer the request.
        expand(*bobs);
        QVERIFY(bobs->actionColumn()->actionButton(QStringLiteral("Create Merge Request")));
        QCOMPARE(hl::test::shownMessageBar(*bobs),
                 QStringLiteral(
                     "수정 모드로 전환되었습니다. Merge Request를 통해 변경사항을 제출할 수 있습니다."));

        bobs->editor()->setFocus();
        // An empty selection at position 0 puts the caret before the title, so the typed text
        // becomes the start of the first line.
        bobs->controller().updateSelection(0, 0);
        // The two leading spaces are deliberate input: they must still be in the stored fork title
        // further down, which shows that the title is taken from the first line untrimmed.
        QTest::keyClicks(bobs->editor(), QStringLiteral("  Rainy "));
        QCOMPARE(bobs->controller().plainText().section(u'\n', 0, 0), QStringLiteral("  Rainy 산책 일지"));
        const QString fork =
            hl::test::checkedScreenshot(fixture.bobWindow(), QStringLiteral("note_editor_pane_fork.png"),
                                        QStringLiteral("수정 모드로 전환되었습니다. Merge Request를 통해 "
                                                       "변경사항을 제출할 수 있습니다."));
        QVERIFY2(fork.isEmpty(), qPrintable(fork));

        click(bobs->actionColumn()->actionButton(QStringLiteral("Create Merge Request")));
        hl::CreateMergeRequestDialog *dialog = nullptr;
        // The assignment sits inside the polled condition, so the search is repeated until the
        // dialog exists, and the pointer is set for the lines below once the wait succeeds.
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = bobs->findChild<hl::CreateMergeRequestDialog *>()) && dialog->isVisible(), paneWait);
        dialog->titleField()->setText(QStringLiteral("비 온 날"));
        dialog->descriptionField()->setPlainText(QStringLiteral("오후에 비가 왔어요"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")));

        auto &backend = LocalBackend::instance();
        // Packs the request and both its snapshots into one text: p is the version bob started
        // from, f is his fork. The inner joins yield a row only if both snapshots exist, and the
        // last field reads "true" only if the request was created by bob, who is passed as $2.
        const QString request = QStringLiteral(
            "select m.title || '|' || m.description || '|' || m.status || '|' || p.title || '|' || f.title "
            "|| '|' || (m.creator_id = $2)::text from public.merge_requests m "
            "join public.note_forks f on f.id = m.forked_note_id "
            "join public.note_forks p on p.id = m.previous_version_note_id where m.original_note_id = $1");
        QTRY_COMPARE_WITH_TIMEOUT(
            backend.sqlValue(request, {noteId, fixture.bob().id()}),
            QStringLiteral("비 온 날|오후에 비가 왔어요|open|산책 일지|  Rainy 산책 일지|true"), paneWait);
        // Leaving fork mode comes after the row is stored, so it is awaited separately. The pane
        // then goes back to alice's text, read-only, and bob's edit lives on only in the stored
        // snapshot.
        QTRY_VERIFY_WITH_TIMEOUT(!bobs->viewModel().forkState().isForkMode, paneWait);
        QVERIFY(bobs->controller().isReadOnly());
        QCOMPARE(bobs->controller().plainText().section(u'\n', 0, 0), QStringLiteral("산책 일지"));
        QVERIFY(!bobs->actionColumn()->actionButton(QStringLiteral("Create Merge Request")));
        // Submitting must leave alice's note as it was: its content is compared with the
        // previous-version snapshot, and both would have to hold the unedited document for the
        // proposal to be a true difference against it.
        QCOMPARE(
            backend.sqlValue(QStringLiteral("select content::text from public.notes where id = $1"),
                             {noteId}),
            backend.sqlValue(QStringLiteral("select content::text from public.note_forks f join "
                                            "public.merge_requests m on f.id = m.previous_version_note_id "
                                            "where m.original_note_id = $1"),
                             {noteId}));

        // The owner sees the open request counted on "Merge Requests"; bob never gets that button.
        NoteEditorPane *alices =
            fixture.openPane(fixture.aliceWindow(), fixture.stored(fixture.alice(), noteId));
        expand(*alices);
        QTRY_COMPARE_WITH_TIMEOUT(alices->actionColumn()->badgeText(), QStringLiteral("1"), paneWait);
        QVERIFY(!bobs->actionColumn()->actionButton(QStringLiteral("Merge Requests")));
    }

    // A pane as narrow as the notes page leaves it beside the AI panel at 1280x720: the row leaves out
    // what is least needed, the publisher's name reads whole and the switch stays in view.
    void theRowFitsANarrowPane_data()
    {
        // The second column says whether the row has room for everything. The narrow rows expect
        // the quotes tile to be hidden; the other optional parts are checked only in the wide row,
        // so which of them give way is left open here.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("everything");
        QTest::addRow("wide") << 1400 << true;
        QTest::addRow("beside the AI panel") << 620 << false;
        QTest::addRow("narrower still") << 480 << false;
    }

    void theRowFitsANarrowPane()
    {
        QFETCH(int, width);
        QFETCH(bool, everything);
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("산책 일지")}, true);
        // Resized before openPane shows the window, so the pane is laid out at the tested width
        // from the start rather than shrinking from the fixture's usual size.
        fixture.aliceWindow().resize(width, 600);
        NoteEditorPane *pane =
            fixture.openPane(fixture.aliceWindow(), fixture.stored(fixture.alice(), noteId));
        waitForProfiles(*pane, QStringLiteral("alice"));
        hl::NoteInfoRow &row = *pane->infoRow();
        // The row can be compared with the window's width directly because the fixture's layouts
        // have no margins. A margin added there would make this wait fail.
        QTRY_COMPARE(row.width(), width);

        // Being visible is not enough, as a widget can be shown and still be cut off. Its
        // rectangle is mapped into the row and must lie wholly inside: in a row 480 wide, a widget
        // 60 wide at x 430 would end at 490 and does not count.
        const auto inView = [&row](const QWidget *widget) {
            const QRect shown(widget->mapTo(&row, QPoint(0, 0)), widget->size());
            return widget->isVisible() && row.rect().contains(shown);
        };
        // The row fits itself again after each layout change (the profiles come in later), one turn of
        // the event loop after it: what counts is where it comes to rest.
        const auto *scroll = row.findChild<QScrollArea *>();
        QTRY_VERIFY(inView(row.visibilitySwitch()) && !scroll->horizontalScrollBar()->isVisible());
        const QLabel *name = nullptr;
        // More than one label may carry this object name, so the visible one with the publisher's
        // text is picked out. If none matches, name stays null and the next check fails before it
        // is dereferenced.
        for (const QLabel *label : row.findChildren<QLabel *>(QStringLiteral("profileName")))
            if (label->isVisible() && label->text() == u"alice")
                name = label;
        QVERIFY(name && inView(name));
        // Compares the label's width with the width its full text needs in its own font; a
        // narrower label would cut the name even though it lies inside the row.
        QVERIFY(name->width() >= name->fontMetrics().horizontalAdvance(name->text()));
        QCOMPARE(row.quotesTile()->isVisible(), everything);
        if (everything) {
            QVERIFY(row.latestUpdate()->isVisible());
            QVERIFY(row.contributors()->isVisible());
            QVERIFY(row.likesTile()->isVisible());
        }
    }

    void cancelledMergeRequestWritesNothing()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("산책 일지")}, true);
        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));
        // Enters fork mode by a direct call, since the button's way into it is covered by other
        // tests and only the dialog's cancel matters here.
        bobs->_createFork();
        expand(*bobs);
        click(bobs->actionColumn()->actionButton(QStringLiteral("Create Merge Request")));
        hl::CreateMergeRequestDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = bobs->findChild<hl::CreateMergeRequestDialog *>()) && dialog->isVisible(), paneWait);
        dialog->reject();
        // Waits until the dialog is no longer a child of the pane, which means it was destroyed
        // and not just hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!bobs->findChild<hl::CreateMergeRequestDialog *>(), paneWait);
        // Cancelling returns to the fork instead of ending it. The snapshot table is counted too,
        // because a request stores its snapshots apart from the request row, and an early write
        // would show up there.
        QVERIFY(bobs->viewModel().forkState().isForkMode);
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.note_forks")),
                 QStringLiteral("0"));
    }

    void aProposalThatCannotBeStoredIsTold()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("산책 일지")}, true);
        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));
        bobs->_createFork();
        bobs->editor()->setFocus();
        bobs->controller().updateSelection(0, 0);
        QTest::keyClicks(bobs->editor(), QStringLiteral("Rainy "));
        // Set up after the typing and before the submission. The first snapshot, titled "산책 일지",
        // is accepted and the second, starting with "Rainy", is refused, so the failure falls in
        // the middle of the submission.
        const RefusedSnapshotTitle refused(QStringLiteral("Rainy"));

        expand(*bobs);
        click(bobs->actionColumn()->actionButton(QStringLiteral("Create Merge Request")));
        hl::CreateMergeRequestDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = bobs->findChild<hl::CreateMergeRequestDialog *>()) && dialog->isVisible(), paneWait);
        dialog->titleField()->setText(QStringLiteral("비 온 날"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")));

        // The bar of the fork is still up: wait for the one that replaces it.
        const auto failureShown = [bobs] {
            // Several message bars can exist in the window at once, so all of them are searched
            // for the exact failure text instead of taking the first one found.
            for (const hl::MessageBar *bar : bobs->window()->findChildren<hl::MessageBar *>())
                if (bar->isVisible() &&
                    bar->text() == u"Merge Request 생성 중 오류가 발생했습니다: 잠시 후 다시 시도해주세요.")
                    return true;
            return false;
        };
        QVERIFY(hl::test::waitUntil(failureShown, paneWait));
        // After the failure the fork must still be usable: fork mode on, the text editable and the
        // typed words in place, so that the user can submit again without retyping. No request row
        // may be left behind.
        QVERIFY(bobs->viewModel().forkState().isForkMode);
        QVERIFY(!bobs->controller().isReadOnly());
        QCOMPARE(bobs->controller().plainText().section(u'\n', 0, 0), QStringLiteral("Rainy 산책 일지"));
        QCOMPARE(
            LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.merge_requests")),
            QStringLiteral("0"));
    }

    void tapOutsideCollapsesTheButtons()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("메모")}, false);
        NoteEditorPane *pane =
            fixture.openPane(fixture.aliceWindow(), fixture.stored(fixture.alice(), noteId));
        // A private note of the user: only the main button, and nothing in the opened column.
        QVERIFY(pane->actionColumn()->donationButton()->isHidden());
        expand(*pane);
        QVERIFY(pane->actionColumn()->shownActions().isEmpty());
        QVERIFY(pane->actionColumn()->mainButton()->isOpen());
        // The click goes 40 pixels in from the left and bottom edges of the text area; for a
        // viewport 600 high that is (40, 560). The point is mapped to the window because
        // clickWhereShown takes the window and a position in it.
        QWidget &text = *pane->editor()->viewport();
        QVERIFY(hl::test::clickWhereShown(
            fixture.aliceWindow(), text.mapTo(&fixture.aliceWindow(), QPoint(40, text.height() - 40))));
        QVERIFY(!pane->buttonsExpanded());
        QVERIFY(!pane->actionColumn()->mainButton()->isOpen());
    }

    // "create Fork" and typing at once: the keys land in the fork at the caret the reader left, and
    // the buttons close.
    void aForkTakesItsFirstKeys()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("산책 일지"), QStringLiteral("맑음")}, true);
        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));
        // Qt reports no focus widget while none of the application's windows is active, so the
        // focus checks and the keys sent to the focus widget below need an active window.
        fixture.bobWindow().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.bobWindow()));
        waitForProfiles(*bobs, QStringLiteral("alice"));
        expand(*bobs);
        QToolButton *fork = bobs->actionColumn()->actionButton(QStringLiteral("create Fork"));
        QVERIFY(fork);
        // Clicks by window position so that the press takes the route a real pointer would,
        // including whatever the pane does with clicks outside or on its buttons.
        QVERIFY(hl::test::clickWhereShown(fixture.bobWindow(),
                                          fork->mapTo(&fixture.bobWindow(), fork->rect().center())));
        QVERIFY(bobs->viewModel().forkState().isForkMode);
        QVERIFY(!bobs->buttonsExpanded());
        QVERIFY(!bobs->actionColumn()->mainButton()->isOpen());
        QVERIFY(bobs->actionColumn()->shownActions().isEmpty());
        // The test never sets the focus itself, so this shows that creating the fork moved it to
        // the editor. The keys are then sent to whichever widget has the focus, so they would go
        // astray if it had stayed on the button.
        QCOMPARE(QApplication::focusWidget(), bobs->editor());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rainy "));
        // The caret was never moved from the start of the document, so the text goes before the
        // title and the second line stays untouched.
        QCOMPARE(bobs->controller().plainText(), QStringLiteral("Rainy 산책 일지\n맑음\n"));
        // The fork's working copy has them too, which is what a merge request proposes.
        const std::optional<QJsonArray> working = bobs->viewModel().forkState().tempContent;
        QVERIFY(working);
        // Looks for the whole phrase in the serialised document. It matches only if the typed word
        // and the old title ended up in one string, as text inserted separately would be split by
        // JSON syntax.
        QVERIFY(
            QString::fromUtf8(QJsonDocument(*working).toJson()).contains(QStringLiteral("Rainy 산책 일지")));
    }

    // After "create Fork" the first click into the text places the caret there, so what is typed
    // next lands in the fork where the user pointed.
    void aClickIntoTheTextPlacesTheCaretInTheFork()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("산책 일지")}, true);
        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));
        fixture.bobWindow().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.bobWindow()));
        expand(*bobs);
        click(bobs->actionColumn()->actionButton(QStringLiteral("create Fork")));
        QVERIFY(!bobs->controller().isReadOnly());
        QVERIFY(!bobs->buttonsExpanded());

        // Where "산책" ends, as the pointer finds it on the screen.
        QTextCursor place(bobs->controller().textDocument());
        // Each Hangul syllable here is one character to the document, so position 2 lies after
        // "산책" and before the space. Typing "XY" there must give "산책XY 일지"; a caret left at the
        // start would give "XY산책 일지".
        place.setPosition(2);
        hl::richtext::RichTextEditor &editor = *bobs->editor();
        // cursorRect answers in viewport coordinates, so the mapping starts from the viewport and
        // not from the editor, whose frame could shift the point.
        const QPoint point =
            editor.viewport()->mapTo(&fixture.bobWindow(), editor.cursorRect(place).center());
        QVERIFY(hl::test::clickWhereShown(fixture.bobWindow(), point));

        QVERIFY(!bobs->buttonsExpanded());
        QVERIFY(!bobs->actionColumn()->mainButton()->isOpen());
        QCOMPARE(QApplication::focusWidget(), &editor);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("XY"));
        QCOMPARE(bobs->controller().plainText().section(u'\n', 0, 0), QStringLiteral("산책XY 일지"));
        QVERIFY(bobs->viewModel().forkState().isForkMode);
    }

    void commentsAndDonationOpenTheirDialogs()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("댓글 노트")}, true);
        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));
        expand(*bobs);
        click(bobs->actionColumn()->actionButton(QStringLiteral("Comments")));
        QDialog *comments = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (comments = bobs->findChild<QDialog *>(QStringLiteral("noteCommentDialog"))) &&
                comments->isVisible(),
            paneWait);
        // The dialog takes 60 percent of the window's width and 70 percent of its height, cut to
        // whole pixels: a window of 1280 by 760 gives 768 by 532.
        QCOMPARE(comments->size(),
                 QSize(int(fixture.bobWindow().width() * 0.6), int(fixture.bobWindow().height() * 0.7)));
        QVERIFY(comments->findChild<hl::NoteCommentSection *>());
        click(comments->findChild<QToolButton *>(QStringLiteral("commentDialogClose")));
        // The comment dialog must be gone before the donation button is clicked, so that the
        // second half starts from a pane with no dialog open.
        QTRY_VERIFY_WITH_TIMEOUT(!bobs->findChild<QDialog *>(QStringLiteral("noteCommentDialog")), paneWait);

        click(bobs->actionColumn()->donationButton());
        QTRY_VERIFY_WITH_TIMEOUT(bobs->findChild<hl::DonationDialog *>(), paneWait);
    }

    // A comment typed and not sent survives the dialog's close and comes back with it. The dialog does
    // not block the window: its close takes the unsaved-work road, which the unsent comment stops.
    void anUnsentCommentIsKeptAndHoldsTheQuit()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("댓글 노트")}, true);
        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));
        expand(*bobs);
        // Returns the input field of a freshly opened dialog, or null if none appears, and callers
        // verify the result. It uses waitUntil because the QTRY macros leave with a bare return,
        // which a lambda returning a value cannot contain.
        const auto openComments = [&]() -> QPlainTextEdit * {
            click(bobs->actionColumn()->actionButton(QStringLiteral("Comments")));
            QDialog *dialog = nullptr;
            if (!hl::test::waitUntil([&] {
                    dialog = bobs->findChild<QDialog *>(QStringLiteral("noteCommentDialog"));
                    return dialog && dialog->isVisible();
                }))
                return nullptr;
            return dialog->findChild<QPlainTextEdit *>(QStringLiteral("commentInput"));
        };
        const auto closeComments = [&] {
            click(bobs->findChild<QToolButton *>(QStringLiteral("commentDialogClose")));
            return hl::test::waitUntil(
                [&] { return !bobs->findChild<QDialog *>(QStringLiteral("noteCommentDialog")); });
        };
        // Runs bob's save-before-exit round with a limit of five seconds and gives its verdict:
        // false means that some unsaved work holds the quit.
        const auto quitGoesThrough = [&] {
            return hl::test::waitFor(
                fixture.bob().providers().read(hl::exitSavesProvider)->saveAll(std::chrono::seconds(5)));
        };

        QPlainTextEdit *input = openComments();
        QVERIFY(input);
        // No modal window may exist while the dialog is open; a modal one would block the main
        // window and with it the way to close it.
        QVERIFY(!QGuiApplication::modalWindow());
        input->setFocus();
        // Typed as an input method puts Hangul in.
        input->insertPlainText(QStringLiteral("좋은 글이네요"));
        // The unsent text holds the quit both while the dialog is open and after it has been
        // closed and reopened, so the draft must be tracked somewhere that outlives the dialog.
        QVERIFY(!quitGoesThrough());
        QVERIFY(closeComments());

        // Closing destroyed the first dialog along with its input field, so the pointer has to be
        // fetched again before the draft is read.
        input = openComments();
        QVERIFY(input);
        QCOMPARE(input->toPlainText(), QStringLiteral("좋은 글이네요"));
        QVERIFY(!quitGoesThrough());
        // Emptying the field is the only change before the quit is tried again, which proves that
        // the draft alone was holding it.
        input->clear();
        QVERIFY(quitGoesThrough());
        QVERIFY(closeComments());
    }

    void likesAndQuotesComeFromRows()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("인기 노트")}, true);
        auto &backend = LocalBackend::instance();
        const QString carol = hl::test::createMember(QStringLiteral("carol"));
        // Two likes from members other than bob, so the count starts at 2 while bob's own tile
        // must still appear not liked.
        backend.sql(
            QStringLiteral("insert into public.note_likes (note_id, user_id) values ($1, $2), ($1, $3)"),
            {noteId, carol, fixture.alice().id()});
        const QString source = backend.sqlValue(
            QStringLiteral("insert into public.notes (title, creator_id) values ('출처', $1) returning id"),
            {carol});
        // Links the same source note three times. The expected value of 3 therefore fixes that the
        // tile counts relation rows and not distinct quoting notes.
        for (int link = 0; link < 3; ++link)
            backend.sql(QStringLiteral(
                            "insert into public.note_relations (source_note_id, target_note_id, creator_id) "
                            "values ($1, $2, $3)"),
                        {source, noteId, carol});

        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));
        // The like count is part of the note handed to the pane and is compared at once, while the
        // quotes are loaded separately and have to be awaited.
        QCOMPARE(bobs->infoRow()->likesTile()->shownValue(), QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(bobs->infoRow()->quotesTile()->shownValue(), QStringLiteral("3"), paneWait);
        QVERIFY(!bobs->infoRow()->likesTile()->showsLiked());

        click(bobs->infoRow()->likesTile());
        QTRY_COMPARE_WITH_TIMEOUT(bobs->viewModel().note().likesCount, qint64(3), paneWait);
        // The tile is fetched anew in each poll and tested for null, so the wait still works if
        // the row replaces its tiles when the note changes.
        QTRY_VERIFY_WITH_TIMEOUT(bobs->infoRow()->likesTile() && bobs->infoRow()->likesTile()->showsLiked(),
                                 paneWait);
        QCOMPARE(bobs->infoRow()->likesTile()->shownValue(), QStringLiteral("3"));

        // A second click takes the like back: the count goes from 3 to 2, and the query shows that
        // bob's own row is gone and not merely that a number was lowered.
        click(bobs->infoRow()->likesTile());
        QTRY_COMPARE_WITH_TIMEOUT(bobs->viewModel().note().likesCount, qint64(2), paneWait);
        QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.note_likes where user_id = $1"),
                                  {fixture.bob().id()}),
                 QStringLiteral("0"));
    }

    // A like the backend refuses says so in the window's bar; the count stays as stored.
    void aRefusedLikeSaysSo()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("좋아할 노트")}, true);
        NoteEditorPane *bobs = fixture.openPane(fixture.bobWindow(), fixture.stored(fixture.bob(), noteId));
        // Created once the pane is open, and limited to inserting likes, so loading the note is
        // unaffected and only the click below is refused.
        const hl::test::RefusedPrivilege refused(QStringLiteral("insert"),
                                                 QStringLiteral("public.note_likes"));

        click(bobs->infoRow()->likesTile());
        // The expected text is put together from the pane's own constant and the shared wording
        // for a refusal, so a change of either wording does not break this test.
        QCOMPARE(hl::test::shownMessageBar(*bobs),
                 NoteEditorPane::likeFailedText + u' ' + hl::failureCauseText(hl::FailureCause::Refused));
        QCOMPARE(fixture.bobWindow().findChild<hl::MessageBar *>(QStringLiteral("messageBar"))->colour(),
                 hl::noticeColour(hl::Severity::Failure));
        QCOMPARE(bobs->viewModel().note().likesCount, qint64(0));
        QVERIFY(!bobs->infoRow()->likesTile()->showsLiked());
    }

    // After a merge, a note the backend will not give again says so; the pane keeps the note it shows.
    void aRefusedReloadAfterAMergeSaysSo()
    {
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("병합된 노트")}, true);
        NoteEditorPane *alices =
            fixture.openPane(fixture.aliceWindow(), fixture.stored(fixture.alice(), noteId));
        // Emits the column's signal directly instead of opening the buttons, as only what the pane
        // does with the request matters here.
        Q_EMIT alices->actionColumn()->mergeRequestsRequested();
        QDialog *requests = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((requests = alices->findChild<QDialog *>()) && requests->isVisible(),
                                 paneWait);
        // Reading notes is refused only now, when the dialog is already up, so the refusal meets
        // the reload that follows accept. Accepting is how the dialog reports a merge; no request
        // exists in this test.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"), QStringLiteral("public.notes"));
        requests->accept();

        QCOMPARE(hl::test::shownMessageBar(*alices), NoteEditorPane::reloadFailedText);
        QCOMPARE(alices->viewModel().noteId(), noteId);
    }

    void contributorAvatarsAreCapped_data()
    {
        QTest::addColumn<QStringList>("requests"); // "<requester>:<status>"
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("avatars");

        QTest::newRow("none merged") << QStringList{QStringLiteral("c1:open"), QStringLiteral("c2:rejected")}
                                     << QString() << 0;
        // Two merged requests by the same user must give one contributor and one avatar, so
        // contributors are counted by user and not by request.
        QTest::newRow("one user twice")
            << QStringList{QStringLiteral("c1:merged"), QStringLiteral("c1:merged")} << QStringLiteral("1")
            << 1;
        QTest::newRow("open and rejected do not count")
            << QStringList{QStringLiteral("c1:merged"), QStringLiteral("c2:open"),
                           QStringLiteral("c3:rejected")}
            << QStringLiteral("1") << 1;
        QStringList five;
        for (int user = 1; user <= 5; ++user)
            five.append(QStringLiteral("c%1:merged").arg(user));
        // Five and six lie on either side of the limit: five users give count 5 and 5 avatars, six
        // give count 6 but still 5 avatars, so the number stays true when the pictures are capped.
        QTest::newRow("five") << five << QStringLiteral("5") << 5;
        QTest::newRow("six") << (five + QStringList{QStringLiteral("c6:merged")}) << QStringLiteral("6") << 5;
    }

    void contributorAvatarsAreCapped()
    {
        QFETCH(QStringList, requests);
        QFETCH(QString, count);
        QFETCH(int, avatars);
        PaneFixture fixture;
        const QString noteId = fixture.aliceNote({QStringLiteral("함께 쓴 노트")}, true);
        QHash<QString, QString> members;
        // "c1:merged" splits at the colon into the name "c1" and the status "merged". A name seen
        // before reuses its member, which is how one user comes to hold two requests.
        for (const QString &request : requests) {
            const QString name = request.section(u':', 0, 0);
            if (!members.contains(name))
                members.insert(name, hl::test::createMember(name));
            storeRequest(noteId, members.value(name), request.section(u':', 1));
        }

        NoteEditorPane *pane =
            fixture.openPane(fixture.aliceWindow(), fixture.stored(fixture.alice(), noteId));
        hl::NoteContributorsBlock *block = pane->infoRow()->contributors();
        QVERIFY(block);
        // Waits for either possible end state. Without it, an empty avatar list could just mean
        // that the contributors are still loading, and the case with none would pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(block->findChild<QLabel *>(QStringLiteral("noContributors")) ||
                                     !block->avatars().isEmpty(),
                                 paneWait);
        QCOMPARE(block->countText(), count);
        QCOMPARE(block->avatars().size(), avatars);
        QSet<QString> tooltips;
        for (hl::ContributorAvatar *avatar : block->avatars()) {
            // Tooltips are filled in after the avatars appear, so each is awaited before it is
            // compared.
            QTRY_VERIFY_WITH_TIMEOUT(!avatar->toolTip().isEmpty(), paneWait);
            // Looks the map up backwards, from the avatar's user id to the name the member was
            // created with; the ids are unique, so there is one answer.
            const QString name = members.key(avatar->userId());
            QCOMPARE(avatar->toolTip(), name + QStringLiteral("\n") + name + QStringLiteral("@example.com"));
            tooltips.insert(avatar->toolTip());
        }
        // A set drops duplicates, so equal sizes mean that no contributor is shown twice.
        QCOMPARE(tooltips.size(), avatars);
        if (avatars == 0)
            QVERIFY(block->findChild<QLabel *>(QStringLiteral("noContributors")));
    }
};

// The test class is declared in a source file, so the moc output for its Q_OBJECT has to be
// included here, after the class, for its slots to be found and run.
HL_REGISTER_TEST(NoteEditorPaneTest);
#include "tst_note_editor_pane.moc"
