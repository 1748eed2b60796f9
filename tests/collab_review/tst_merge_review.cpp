/*
 * Drives the merge request screens and the create dialog through real clicks, and checks the
 * outcome on screen and in the local backend's tables. A helper first makes the request: Alice
 * publishes a note, and Bob stores an unchanged snapshot and an edited proposal as two forks, then
 * fills in the dialog. Tests then open the request from Alice's list or in Bob's own screen and
 * accept, reject or withdraw it. Data loads asynchronously, so the steps poll until the widgets
 * they need are there. Failures are provoked by revoking database privileges or changing a row's
 * creator.
 */
#include "base/state/provider_container.h"
#include "document/note_document.h"
#include "features/collab/views/create_merge_request_dialog.h"
#include "features/collab/views/merge_request_list_model.h"
#include "features/collab/views/merge_request_list_screen.h"
#include "features/collab/views/merge_screen.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/notes/views/merge_panes.h"
#include "features/notes/views/review_document_pane.h"
#include "features/settings/views/simple_merge_screen.h"
#include "review_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/custom_loading_indicator.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/row_view.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using hl::MergeRequestListScreen;
using hl::MergeScreen;
using hl::NoteModel;
using hl::SimpleMergeScreen;
using hl::test::LocalBackend;
using hl::test::ReviewFixture;

namespace {

// The content is cast to text so that a note can be compared before and after a decision as one
// exact string.
const QString noteContent = QStringLiteral("select content::text from public.notes where id = $1");
const QString requestStatus = QStringLiteral("select status from public.merge_requests where id = $1");

// The ids of one merge request and the rows behind it, as filled in by proposeDocuments().
struct Proposal
{
    // Alice's published note, the target of the merge.
    QString noteId;
    QString requestId;
    // Bob's fork holding the note as he found it; the review compares the proposal with this one.
    QString snapshotId;
    // Bob's fork holding the rewritten content.
    QString proposalId;
};

// Alice publishes `before`; Bob forks it, rewrites it as `after` and asks for the merge through the
// dialog, titled and described.
Proposal proposeDocuments(ReviewFixture &fixture, const QJsonArray &before, const QJsonArray &after)
{
    Proposal proposal;
    proposal.noteId = fixture.publishedNote(before);
    hl::NoteViewModel &bobs = *fixture.bob().providers().notifier(hl::noteProvider);
    const NoteModel found = hl::test::waitFor(fixture.bob().repository().getNote(proposal.noteId));
    // The note goes in exactly as it was read, so this fork records the starting point. The edited
    // copy must be stored as a second fork, since the request names both.
    proposal.snapshotId = hl::test::waitFor(bobs.createFork(fixture.bob().id(), found, proposal.noteId));
    NoteModel edited = found;
    edited.content = after;
    proposal.proposalId = hl::test::waitFor(bobs.createFork(fixture.bob().id(), edited, proposal.noteId));

    hl::CreateMergeRequestDialog dialog(&fixture.bobWindow());
    dialog.show();
    dialog.titleField()->setText(QStringLiteral("날씨 고침"));
    dialog.descriptionField()->setPlainText(QStringLiteral("오후에 흐려졌어요"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    // values() holds something after a save and is empty otherwise. With the fallback map a dialog
    // that did not save would lead to a request with an empty title and description.
    const auto values = dialog.values().value_or(QMap<QString, QString>());
    hl::test::waitFor(bobs.createMergeRequest(fixture.bob().id(), values.value(QStringLiteral("description")),
                                              proposal.proposalId, proposal.noteId, proposal.snapshotId,
                                              values.value(QStringLiteral("title"))));
    // The id is looked up through the proposal fork, which was made just above and so belongs to
    // this request alone. Tests that depend on it check that it is not empty.
    proposal.requestId = LocalBackend::instance().sqlValue(
        QStringLiteral("select id from public.merge_requests where forked_note_id = $1"),
        {proposal.proposalId});
    return proposal;
}

Proposal propose(ReviewFixture &fixture, const QStringList &before, const QStringList &after)
{
    return proposeDocuments(fixture, hl::test::linesDocument(before), hl::test::linesDocument(after));
}

// The diff pane's text in runs: "+text" added, "-text" removed (struck through), plain otherwise; an
// embed reads "[type:value]".
QStringList diffRuns(MergeScreen &screen)
{
    // One entry is made per operation of the shown document, so the result also tells where the
    // diff splits the text. An added run needs both the green text and the pale green background;
    // a removed one needs red text and a strike. Anything else, including half of such a pair, is
    // listed as plain.
    QStringList runs;
    const hl::document::NoteDocument shown = screen.panes()->diffPane()->controller()->document();
    for (const hl::document::DeltaOperation &operation : shown.operations()) {
        const QJsonObject attributes = operation.attributes();
        const QString colour = attributes.value(QStringLiteral("color")).toString();
        const QString text = operation.isEmbed() ? u'[' + operation.insertEmbed().type() + u':' +
                                                       operation.insertEmbed().text() + u']'
                                                 : operation.insertText();
        if (colour == QLatin1String("#008000") &&
            attributes.value(QStringLiteral("background")) == QLatin1String("#EAFFEA"))
            runs.append(u'+' + text);
        else if (colour == QLatin1String("#FF0000") && attributes.value(QStringLiteral("strike")).toBool())
            runs.append(u'-' + text);
        else
            runs.append(text);
    }
    return runs;
}

QJsonArray documentOf(const QByteArray &json)
{
    // Text that does not parse as JSON yields an empty array, not an error.
    return QJsonDocument::fromJson(json).array();
}

// A label of the list that is shown, or null.
QLabel *shownLabel(MergeRequestListScreen &list, const QString &name)
{
    // isVisible() is also false when a parent is hidden, so a label on a page that is not showing
    // counts as absent.
    auto *label = list.findChild<QLabel *>(name);
    return label && label->isVisible() ? label : nullptr;
}

// Waits for the list to fill, clicks its first row and returns the review once its diff pane
// exists. It gives up with null after ten seconds in either wait, so callers must check the
// result. The previous pane may still be missing at that point.
MergeScreen *openFirstRequest(MergeRequestListScreen &list)
{
    hl::RowView *requests = list.requestList();
    if (!hl::test::waitUntil([&] { return requests->isVisible() && requests->model()->rowCount() > 0; },
                             10000))
        return nullptr;
    // Item views take their mouse events on the viewport, and visualRect() is in viewport
    // coordinates, so both must refer to the same widget.
    QTest::mouseClick(requests->viewport(), Qt::LeftButton, {},
                      requests->visualRect(requests->model()->index(0, 0)).center());
    MergeScreen *screen = nullptr;
    const bool shown = hl::test::waitUntil(
        [&] {
            // The search is repeated on each poll because the screen is created in answer to the
            // click and its panes come later still. Each step is tested for null before the next
            // one uses it.
            screen = list.findChild<MergeScreen *>();
            return screen && screen->panes() && screen->panes()->diffPane();
        },
        10000);
    return shown ? screen : nullptr;
}

} // namespace

// Reviewing a merge request: the owner's list and review, the requester's view, and the dialog
// that starts a request.
class MergeReviewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // notes or requests of another.
    void init() { LocalBackend::instance().reset(); }

    void acceptingTakesTheProposedTextOnly()
    {
        ReviewFixture fixture;
        // Only one syllable differs, 세 against 네, and the second line is the same in both
        // versions.
        const Proposal proposal =
            propose(fixture, {QStringLiteral("비가 세 번 왔다"), QStringLiteral("공원을 걸었다")},
                    {QStringLiteral("비가 네 번 왔다"), QStringLiteral("공원을 걸었다")});
        QVERIFY(!proposal.requestId.isEmpty());
        // The like and the creation time are set before the merge, so that the checks after it can
        // tell whether accepting replaced more than the content.
        hl::test::waitFor(fixture.bob().repository().toggleNoteLike(proposal.noteId, fixture.bob().id()));
        const QString createdAt = LocalBackend::instance().sqlValue(
            QStringLiteral("select created_at::text from public.notes where id = $1"), {proposal.noteId});

        fixture.aliceWindow().show();
        auto *list = new MergeRequestListScreen(fixture.alice().providers(), proposal.noteId, false,
                                                &fixture.aliceWindow());
        list->show();
        // The reference is taken before any request has loaded, so the list has to fill this same
        // model and not swap in another one.
        const QAbstractItemModel &requests = *list->requestList()->model();
        QTRY_COMPARE(requests.rowCount(), 1);
        QTRY_VERIFY(list->requestList()->isVisible());
        QCOMPARE(requests.index(0, 0).data().toString(), QStringLiteral("날씨 고침"));
        // The name is polled separately from the title because it may arrive after the row itself.
        QTRY_COMPARE(requests.index(0, 0).data(hl::MergeRequestListModel::RequesterNameRole).toString(),
                     QStringLiteral("bob"));
        QString problem = hl::test::checkedScreenshot(*list, QStringLiteral("merge_request_list.png"),
                                                      QStringLiteral("머지 요청 목록"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        MergeScreen *screen = openFirstRequest(*list);
        QVERIFY(screen);
        // Only the changed characters are coloured.
        QCOMPARE(diffRuns(*screen),
                 QStringList({QStringLiteral("비가 "), QStringLiteral("-세"), QStringLiteral("+네"),
                              QStringLiteral(" 번 왔다\n공원을 걸었다\n")}));
        const auto visibleNames = [&] {
            QStringList names;
            for (QLabel *name : screen->findChildren<QLabel *>(QStringLiteral("profileName"))) {
                // Hidden name labels are skipped, so the comparison holds just the names a user
                // can see: the publisher first, then the requester.
                if (name->isVisible())
                    names.append(name->text());
            }
            return names;
        };
        QTRY_COMPARE(visibleNames(), QStringList({QStringLiteral("alice"), QStringLiteral("bob")}));
        problem = hl::test::checkedScreenshot(*screen, QStringLiteral("merge_screen.png"),
                                              QStringLiteral("머지 요청 상세"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
        // Accepting must finish the list as well as the review on top of it; the result turns to
        // Accepted once the merge has gone through.
        QTRY_COMPARE_WITH_TIMEOUT(list->result(), int(QDialog::Accepted), 10000);
        const NoteModel merged = hl::test::waitFor(fixture.alice().repository().getNote(proposal.noteId));
        QCOMPARE(merged.content, hl::test::linesDocument(
                                     {QStringLiteral("비가 네 번 왔다"), QStringLiteral("공원을 걸었다")}));
        // Still 1, from Bob's like before the merge: the note was updated in place and kept its
        // own count.
        QCOMPARE(merged.likesCount, 1);
        QCOMPARE(
            LocalBackend::instance().sqlValue(
                QStringLiteral("select created_at::text from public.notes where id = $1"), {proposal.noteId}),
            createdAt);

        // Bob's own list says it was merged.
        hl::ProviderContainer &bob = fixture.bob().providers();
        const hl::Subscription mine = bob.watch(hl::userMergeRequestsProvider(fixture.bob().id()), [] {});
        // value().first() below needs a loaded list, so the provider is polled until it has one.
        QTRY_VERIFY(bob.read(hl::userMergeRequestsProvider(fixture.bob().id())).hasValue());
        QCOMPARE(bob.read(hl::userMergeRequestsProvider(fixture.bob().id())).value().first().status,
                 QStringLiteral("merged"));
    }

    // Reviewing and accepting a merge says on the console which notes it handles, never what they say.
    void aMergeLogsIdsAndSizesNeverTheText()
    {
        ReviewFixture fixture;
        const Proposal proposal =
            propose(fixture, {QStringLiteral("비밀 일기 첫 줄"), QStringLiteral("은행 비밀번호 힌트")},
                    {QStringLiteral("비밀 일기 둘째 줄"), QStringLiteral("은행 비밀번호 힌트")});
        QVERIFY(!proposal.requestId.isEmpty());
        // The capture starts after the proposal has been made, so the text examined is what
        // opening and accepting the request print.
        hl::test::ConsoleCapture console;
        fixture.aliceWindow().show();
        auto *list = new MergeRequestListScreen(fixture.alice().providers(), proposal.noteId, false,
                                                &fixture.aliceWindow());
        list->show();
        MergeScreen *screen = openFirstRequest(*list);
        QVERIFY(screen);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(list->result(), int(QDialog::Accepted), 10000);
        const QString printed = console.text();
        // The first two words occur in the note's lines. "insert" is the key of every document
        // operation, so finding it would mean that raw document JSON was printed.
        for (const QString &word : {QStringLiteral("비밀"), QStringLiteral("은행"), QStringLiteral("insert")})
            QVERIFY2(!printed.contains(word), qPrintable(printed));
        // The expected line names the snapshot and the proposal by id and gives a count of
        // operations for each, which is enough to follow a merge without its text.
        QVERIFY2(printed.contains(QStringLiteral("Merge review: previous %1 (2 operations), proposal %2 "
                                                 "(2 operations)")
                                      .arg(proposal.snapshotId, proposal.proposalId)),
                 qPrintable(printed));
    }

    // A link kept on a line whose text changed, and one taken out of an otherwise unchanged line:
    // both panes draw the links, and the diff shows the first as it is and the second as removed.
    void linksAreComparedAndDrawnInBothPanes()
    {
        ReviewFixture fixture;
        // The first line keeps its link and gains " 추가" behind it; the second line loses its link
        // and keeps "See ".
        const Proposal proposal = proposeDocuments(
            fixture, documentOf(R"([{"insert":"Link: "},{"insert":{"noteLink":"회의록"}},{"insert":"\n"},
                          {"insert":"See "},{"insert":{"noteLink":"계획"}},{"insert":"\n"}])"),
            documentOf(R"([{"insert":"Link: "},{"insert":{"noteLink":"회의록"}},{"insert":" 추가\n"},
                          {"insert":"See \n"}])"));
        fixture.aliceWindow().show();
        auto *list = new MergeRequestListScreen(fixture.alice().providers(), proposal.noteId, false,
                                                &fixture.aliceWindow());
        list->show();
        MergeScreen *screen = openFirstRequest(*list);
        QVERIFY(screen);
        // openFirstRequest() waits for the diff pane alone, so the other pane needs a wait of its
        // own.
        QTRY_VERIFY(screen->panes()->previousPane());

        // The kept link is a plain run between "Link: " and the added text. The line break after "
        // 추가" exists in both versions, so it joins "See " in one plain run, and the second link
        // follows as removed.
        QCOMPARE(diffRuns(*screen),
                 QStringList({QStringLiteral("Link: "), QStringLiteral("[noteLink:회의록]"),
                              QStringLiteral("+ 추가"), QStringLiteral("\nSee "),
                              QStringLiteral("-[noteLink:계획]"), QStringLiteral("\n")}));
        hl::richtext::RichTextEditor &previous = *screen->panes()->previousPane()->editor();
        hl::richtext::RichTextEditor &diff = *screen->panes()->diffPane()->editor();
        // "Link: " and "See " lead to the links: 6 and 12 before, 6 and 15 in the diff.
        for (const auto &[editor, position] :
             {std::pair{&previous, 6}, std::pair{&previous, 12}, std::pair{&diff, 6}, std::pair{&diff, 15}}) {
            const QRectF link = editor->embedRect(position);
            // toAlignedRect() rounds outwards, so the whole link has to lie inside the viewport.
            // An empty rectangle would mean that nothing was drawn at that position.
            QVERIFY2(!link.isEmpty() && editor->viewport()->rect().contains(link.toAlignedRect()),
                     qPrintable(QString::number(position)));
        }
    }

    void rejectingLeavesTheNoteAsItWas()
    {
        ReviewFixture fixture;
        const Proposal proposal =
            propose(fixture, {QStringLiteral("오늘은 맑음")}, {QStringLiteral("오늘은 흐림")});
        const QString before = LocalBackend::instance().sqlValue(noteContent, {proposal.noteId});
        fixture.aliceWindow().show();
        auto *list = new MergeRequestListScreen(fixture.alice().providers(), proposal.noteId, false,
                                                &fixture.aliceWindow());
        // Attached before the list is shown, so the model's signals are checked both while it
        // loads and when the rejected request leaves it. Violations are reported as test failures.
        QAbstractItemModelTester tester(list->requestList()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list->show();
        MergeScreen *screen = openFirstRequest(*list);
        QVERIFY(screen);
        // Rejecting destroys the review screen, and the QPointer turns null when that happens. The
        // raw pointer must not be used after the wait below.
        const QPointer<MergeScreen> review(screen);

        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("rejectButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!review, 10000);
        QCOMPARE(LocalBackend::instance().sqlValue(requestStatus, {proposal.requestId}),
                 QStringLiteral("rejected"));
        QCOMPARE(LocalBackend::instance().sqlValue(noteContent, {proposal.noteId}), before);
        // The list follows: nothing is open any more, and it stays open itself.
        QTRY_VERIFY(shownLabel(*list, QStringLiteral("emptyList")));
        QCOMPARE(shownLabel(*list, QStringLiteral("emptyList"))->text(),
                 QStringLiteral("머지 요청이 없습니다."));
        // Unlike accepting, rejecting closes the review alone and leaves the owner on the list.
        QVERIFY(list->isVisible());
    }

    void aFailedDecisionIsShown_data()
    {
        // Each row names the button to click, the SQL that takes away the privilege its decision
        // needs, the SQL that gives it back, and the start of the message expected. Accepting
        // fails on writing the note, rejecting on writing the request's status.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("revoke");
        QTest::addColumn<QString>("grant");
        QTest::addColumn<QString>("message");
        QTest::newRow("accept") << "acceptButton"
                                << "revoke update on public.notes from authenticated"
                                << "grant update on public.notes to authenticated"
                                << "머지 요청을 승인하지 못했습니다.";
        QTest::newRow("reject") << "rejectButton"
                                << "revoke update (status) on public.merge_requests from authenticated"
                                << "grant update (status) on public.merge_requests to authenticated"
                                << "머지 요청을 거절하지 못했습니다.";
    }

    void aFailedDecisionIsShown()
    {
        QFETCH(QString, button);
        QFETCH(QString, revoke);
        QFETCH(QString, grant);
        QFETCH(QString, message);
        ReviewFixture fixture;
        const Proposal proposal =
            propose(fixture, {QStringLiteral("오늘은 맑음")}, {QStringLiteral("오늘은 흐림")});
        const QString before = LocalBackend::instance().sqlValue(noteContent, {proposal.noteId});
        fixture.aliceWindow().show();
        auto *list = new MergeRequestListScreen(fixture.alice().providers(), proposal.noteId, false,
                                                &fixture.aliceWindow());
        list->show();
        MergeScreen *screen = openFirstRequest(*list);
        QVERIFY(screen);

        // Revoked once the review is open, so that loading succeeds and the decision itself is
        // what fails.
        LocalBackend::instance().sql(revoke);
        QTest::mouseClick(screen->findChild<QPushButton *>(button), Qt::LeftButton);
        const QString bar = hl::test::shownMessageBar(*screen);
        // Granted again before the first check, because a failing check returns from the function
        // at once and would skip this line.
        LocalBackend::instance().sql(grant);
        // The page's words; the backend's message is for the log.
        QVERIFY2(bar.startsWith(message), qPrintable(bar));
        QVERIFY2(!bar.contains(QStringLiteral("permission denied")), qPrintable(bar));
        QVERIFY(screen->isVisible());
        // 0 is the result of a dialog that has not been accepted, so the list has not been closed
        // as if the merge had worked.
        QCOMPARE(list->result(), 0);
        // Neither half of the decision may remain: the request is still open and the note's
        // content is unchanged, so the user can try again.
        QCOMPARE(LocalBackend::instance().sqlValue(requestStatus, {proposal.requestId}),
                 QStringLiteral("open"));
        QCOMPARE(LocalBackend::instance().sqlValue(noteContent, {proposal.noteId}), before);
    }

    // When the note or its publisher cannot be read, the publisher's block says so, as the
    // requester's does, instead of spinning for good.
    void thePublisherThatCannotBeReadIsSaid_data()
    {
        // The publisher is found in two steps, the note and then its author's profile. Each row
        // blocks the read of one of them.
        QTest::addColumn<QString>("revoke");
        QTest::addColumn<QString>("grant");
        QTest::newRow("note") << "revoke select on public.notes from authenticated"
                              << "grant select on public.notes to authenticated";
        QTest::newRow("profile") << "revoke select on public.users from authenticated"
                                 << "grant select on public.users to authenticated";
    }

    void thePublisherThatCannotBeReadIsSaid()
    {
        QFETCH(QString, revoke);
        QFETCH(QString, grant);
        ReviewFixture fixture;
        const Proposal proposal =
            propose(fixture, {QStringLiteral("오늘은 맑음")}, {QStringLiteral("오늘은 흐림")});
        // Revoked before the screen is built, since here it is the loading that has to fail.
        LocalBackend::instance().sql(revoke);
        // The guard gives the privilege back on every way out, including a failed check. It holds
        // the statement by reference, which works because the string is declared earlier and so
        // outlives it.
        const auto restore = qScopeGuard([&grant] { LocalBackend::instance().sql(grant); });

        fixture.bobWindow().show();
        auto *screen = new MergeScreen(fixture.bob().providers(), proposal.requestId, true,
                                       QStringLiteral("open"), &fixture.bobWindow());
        screen->show();
        // Whether the publisher's block, or a label inside it, tells the error.
        const auto publisherSaysError = [screen] {
            // The block is searched for afresh on each poll, as it may be replaced while loading.
            // It can be a container with labels or a label itself, so both forms are gathered.
            // With no block yet, the cast of null gives null, the list stays empty and the answer
            // is false.
            auto *block = screen->findChild<QWidget *>(QStringLiteral("publisherBlock"));
            QList<QLabel *> labels = block ? block->findChildren<QLabel *>() : QList<QLabel *>();
            if (auto *label = qobject_cast<QLabel *>(block))
                labels << label;
            return std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
                return label->text().startsWith(QLatin1String("Error: "));
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(publisherSaysError(), 10000);
        // The block exists here, because the wait above succeeded only by finding a label in it.
        // An indicator still inside would mean it shows the error and goes on spinning.
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("publisherBlock"))
                     ->findChild<hl::CustomLoadingIndicator *>());
        const QString problem = hl::test::checkedScreenshot(
            *screen,
            QStringLiteral("merge_screen_publisher_%1.png").arg(QString::fromLatin1(QTest::currentDataTag())),
            QStringLiteral("머지 요청 상세"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void theRequesterWithdrawsARequestWithBothVersions()
    {
        ReviewFixture fixture;
        const Proposal proposal =
            propose(fixture, {QStringLiteral("오늘은 맑음")}, {QStringLiteral("오늘은 흐림")});
        fixture.bobWindow().show();
        auto *screen = new SimpleMergeScreen(fixture.bob().providers(), proposal.requestId,
                                             QStringLiteral("open"), &fixture.bobWindow());
        screen->show();
        // Both panes must be there before the picture is taken, as the requester sees the earlier
        // version next to the diff.
        QTRY_VERIFY(screen->panes() && screen->panes()->diffPane() && screen->panes()->previousPane());
        const QString problem = hl::test::checkedScreenshot(
            *screen, QStringLiteral("simple_merge_screen.png"), QStringLiteral("삭제하기"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QTest::mouseClick(screen->deleteButton(), Qt::LeftButton);
        // Answers yes and returns the question that was shown, which has to warn that the forks go
        // too and cannot be recovered.
        QCOMPARE(hl::test::answerDeleteConfirmation(*screen, true),
                 QStringLiteral(
                     "이 머지 요청과 관련된 포크를 삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다."));
        QCOMPARE(hl::test::shownMessageBar(*screen),
                 QStringLiteral("머지 요청이 성공적으로 삭제되었습니다."));
        QCOMPARE(hl::test::countOf(QStringLiteral("select count(*) from public.merge_requests where id = $1"),
                                   proposal.requestId),
                 0);
        // Withdrawing removes the snapshot and the proposal along with the request, so none of the
        // three rows may be left.
        QCOMPARE(LocalBackend::instance()
                     .sqlValue(QStringLiteral("select count(*) from public.note_forks where id in ($1, $2)"),
                               {proposal.snapshotId, proposal.proposalId})
                     .toInt(),
                 0);
        // The screen stays open after the deletion and changes to a message in place of the
        // request, which may take a moment.
        QTRY_VERIFY(screen->findChild<QLabel *>(QStringLiteral("screenMessage")));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("screenMessage"))->text(),
                 QStringLiteral("Merge Request가 존재하지 않습니다."));
    }

    void aWithdrawalThatFailsDeletesNothing()
    {
        ReviewFixture fixture;
        const Proposal proposal =
            propose(fixture, {QStringLiteral("오늘은 맑음")}, {QStringLiteral("오늘은 흐림")});
        // The snapshot's row was made by somebody else: the withdrawal must not go half-way.
        LocalBackend::instance().sql(
            QStringLiteral("update public.note_forks set creator_id = $1 where id = $2"),
            {fixture.alice().id(), proposal.snapshotId});
        fixture.bobWindow().show();
        auto *screen = new SimpleMergeScreen(fixture.bob().providers(), proposal.requestId,
                                             QStringLiteral("open"), &fixture.bobWindow());
        screen->show();
        QTest::mouseClick(screen->deleteButton(), Qt::LeftButton);
        hl::test::answerDeleteConfirmation(*screen, true);
        const QString bar = hl::test::shownMessageBar(*screen);
        QVERIFY2(bar.startsWith(QStringLiteral("머지 요청을 삭제하지 못했습니다.")), qPrintable(bar));
        QCOMPARE(hl::test::countOf(QStringLiteral("select count(*) from public.merge_requests where id = $1"),
                                   proposal.requestId),
                 1);
        // Both forks are still counted, as is the request above: the failure on one row has kept
        // all three.
        QCOMPARE(LocalBackend::instance()
                     .sqlValue(QStringLiteral("select count(*) from public.note_forks where id in ($1, $2)"),
                               {proposal.snapshotId, proposal.proposalId})
                     .toInt(),
                 2);
    }

    void theCreateDialogReturnsTheTextsAsTyped_data()
    {
        // Two rows save and one cancels. The blanks around " 제목 " and the line break in the
        // description are there to reveal any trimming or joining.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("save");
        QTest::newRow("both empty") << QString() << QString() << true;
        QTest::newRow("line breaks kept, blanks untrimmed")
            << QStringLiteral(" 제목 ") << QStringLiteral("첫 줄\n둘째 줄") << true;
        QTest::newRow("cancelled") << QStringLiteral("제목") << QStringLiteral("설명") << false;
    }

    void theCreateDialogReturnsTheTextsAsTyped()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(bool, save);
        hl::CreateMergeRequestDialog dialog;
        dialog.show();
        dialog.titleField()->setText(title);
        dialog.descriptionField()->setPlainText(description);
        // The picture is taken in the "both empty" row alone, so it is made once and shows the
        // dialog before anything is typed.
        if (save && title.isEmpty()) {
            const QString problem = hl::test::checkedScreenshot(
                dialog, QStringLiteral("create_merge_request_dialog.png"), QStringLiteral("저장"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>(save ? QStringLiteral("saveButton")
                                                               : QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        // Either button closes the dialog within the click itself, so no polling is needed.
        QVERIFY(!dialog.isVisible());
        if (!save) {
            // A cancelled dialog returns no map at all, even with text in both fields. That sets
            // it apart from a save with empty fields, which returns both keys with empty strings.
            QCOMPARE(dialog.values(), std::nullopt);
            return;
        }
        const QMap<QString, QString> expected{{QStringLiteral("title"), title},
                                              {QStringLiteral("description"), description}};
        // The whole map is compared, so an extra or missing key fails just as a changed text does.
        QCOMPARE(dialog.values(), expected);
    }

    // The description is a box for a few sentences from the start: three lines show without a
    // scroll bar, and only a longer text scrolls.
    void theDescriptionFieldShowsSeveralLines()
    {
        hl::CreateMergeRequestDialog dialog;
        dialog.show();
        // The field's height is reliable only after the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QPlainTextEdit &field = *dialog.descriptionField();
        const int lineHeight = QFontMetrics(field.font()).lineSpacing();
        // The limit follows the font: with a line spacing of 16 px the visible area must be at
        // least 48 px high.
        QVERIFY2(
            field.viewport()->height() >= 3 * lineHeight,
            qPrintable(
                QStringLiteral("%1 px for lines of %2 px").arg(field.viewport()->height()).arg(lineHeight)));
        QVERIFY(!field.verticalScrollBar()->isVisible());

        field.setPlainText(QStringLiteral("첫째 줄\n둘째 줄\n셋째 줄"));
        // Pending layout events are handled first, because a scroll bar that has not appeared yet
        // would pass the check below. Polling would not help, as it stops at the first success.
        QCoreApplication::processEvents();
        QVERIFY(!field.verticalScrollBar()->isVisible());
        // A maximum of 0 means there is nothing to scroll to, so the three lines really fit and
        // are not cut off behind a hidden bar.
        QCOMPARE(field.verticalScrollBar()->maximum(), 0);

        field.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
        // The bar's appearance can be polled, since it is hidden at first and the wait ends when
        // it shows up.
        QTRY_VERIFY(field.verticalScrollBar()->isVisible());
    }
};

// The .moc include after this is needed because the Q_OBJECT class is declared in a source file;
// without it the class's meta-object code would not be built in.
HL_REGISTER_TEST(MergeReviewTest);
#include "tst_merge_review.moc"
