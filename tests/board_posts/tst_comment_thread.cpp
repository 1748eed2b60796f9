/*
 * Checks a post's comment thread from the key press to the database and on to the other user's
 * open dialog. Posts, and often the first comments, are seeded by SQL; a Detail then opens the
 * post for one viewer, and its send and press turn text and row parts into real key and mouse
 * events. Results are polled from the thread's model, the dialog's labels and SQL, since they
 * arrive asynchronously. Some tests take away a database privilege, a post or a comment midway and
 * check what the user is told. The thread's rows must be there before a press, because the click
 * position comes from the row's rectangle.
 */
#include "base/error/failure_cause.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/board/models/board_model.h"
#include "features/board/models/post_gone_error.h"
#include "features/board/repo/board_repository.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/views/board_detail_screen.h"
#include "features/board/views/comment_delegate.h"
#include "features/board/views/comment_input_only.h"
#include "features/board/views/comment_text_field.h"
#include "features/board/views/comment_thread_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/board/board_user.h"
#include "support/logged_warnings.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/message_bar.h"
#include "ui/row_view.h"
#include "ui/theme_colors.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using hl::BoardModel;
using hl::CommentDelegate;
using hl::CommentThreadModel;
using hl::test::BoardUser;
using hl::test::LocalBackend;

namespace {

// Limit for a single polled wait, including those for a change that has to travel from one user's
// client to the other's.
constexpr int liveTimeoutMs = 20000;

// Stores a post directly, without a dialog, and returns its id. The C++ literal holds a real line
// break here; jsonb_build_object escapes it, so the content is valid JSON: a list with one text
// insert.
QString seedPost(const QString &authorId, const QString &title)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral(
            "insert into public.boards (title, board_name, content, creator_id) "
            "values ($1, $2, jsonb_build_array(jsonb_build_object('insert', '본문입니다\n'::text)), $3) "
            "returning id"),
        {title, hl::tabs.at(2), authorId});
}

// The post's detail dialog as `viewer` opens it from the board, over a window of its own.
struct Detail
{
    // Order matters: the viewer must be signed in before the repository is asked for the post, and
    // the post must be loaded before the dialog can be built from it. The child widgets are looked
    // up last, once the dialog exists.
    Detail(BoardUser &viewer, const QString &postId)
    {
        // Kept in a variable so that the subscription holds until the constructor ends, through
        // both waits.
        const hl::Subscription signedIn = viewer.providers().watch(hl::authStateProvider, [] {});
        QTRY_VERIFY_WITH_TIMEOUT(
            viewer.providers().read(hl::authStateProvider).valueOrNull().value_or(std::nullopt),
            liveTimeoutMs);
        const std::optional<BoardModel> post =
            hl::test::waitFor(viewer.providers().read(hl::boardRepo)->getBoardById(postId));
        QVERIFY(post);
        host.resize(1280, 900);
        host.show();
        // The host is the dialog's parent and deletes it at the end of the test, unless the dialog
        // has gone before that.
        dialog = new hl::BoardDetailScreen(viewer.providers(), *post, false, std::nullopt, &host);
        dialog->show();
        thread = dialog->findChild<hl::RowView *>(QStringLiteral("commentThread"));
        field = dialog->findChild<hl::CommentTextField *>(QStringLiteral("commentField"));
        failure = dialog->findChild<QLabel *>(QStringLiteral("commentFailure"));
    }

    int rows() const { return thread->model()->rowCount(); }
    QModelIndex row(int at) const { return thread->model()->index(at, 0); }

    // Adds the text at the cursor and presses Enter. It returns without waiting for the backend,
    // so a test has to poll for the outcome itself.
    void send(const QString &text)
    {
        // Typed as an input method would put Hangul in; Enter sends.
        field->insertPlainText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Clicks a button that is painted in the row and is no widget of its own. The delegate
    // computes the button's place from the row's rectangle and from whether the row is a reply, so
    // the click follows the layout. That rectangle is in viewport coordinates, hence the click
    // goes to the viewport. Wait for the row before calling this.
    void press(int at, CommentDelegate::Part part)
    {
        const QModelIndex index = row(at);
        const QRect rect = CommentDelegate::partRect(part, thread->visualRect(index),
                                                     index.data(CommentThreadModel::ReplyRole).toBool());
        QTest::mouseClick(thread->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QWidget host;
    QPointer<hl::BoardDetailScreen> dialog;
    // These three belong to the dialog and are valid as long as it exists.
    hl::RowView *thread = nullptr;
    hl::CommentTextField *field = nullptr;
    QLabel *failure = nullptr;
};

// Shorthand for a query with a single value. The answer is text, which is why counts are compared
// with "0" and "1" as strings.
QString sqlAnswer(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

} // namespace

// The comment thread of a post between two users on clients of their own.
class CommentThreadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Tests count comments, likes and mentions over whole tables, which gives the right number
    // only if nothing is left of the test before.
    void init() { LocalBackend::instance().reset(); }

    // One exchange seen from both sides: bob comments, alice answers, bob deletes. Both dialogs
    // stay open to the end, so the last steps also show that a deletion reaches a thread that did
    // not ask for it.
    void aReplyGoesWithTheCommentItAnswers()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(alice.id(), QStringLiteral("스레드 글"));

        Detail bobs(bob, post);
        // The thread is still empty, so there is no row to wait for; this message becoming visible
        // is the sign that the dialog is ready.
        QTRY_VERIFY_WITH_TIMEOUT(
            bobs.dialog->findChild<QLabel *>(QStringLiteral("commentsMessage"))->isVisible(), liveTimeoutMs);
        bobs.send(QStringLiteral("좋은 글이네요"));
        QTRY_COMPARE_WITH_TIMEOUT(bobs.rows(), 1, liveTimeoutMs);
        // Checked without a wait: by the time the new row shows, the field must have been emptied.
        QCOMPARE(bobs.field->toPlainText(), QString());
        // The id is kept to prove later that the reply's parent is this very comment.
        const QString bobsComment =
            sqlAnswer(QStringLiteral("select id from public.comments where content = $1"),
                      {QStringLiteral("좋은 글이네요")});

        Detail alices(alice, post);
        QTRY_COMPARE_WITH_TIMEOUT(alices.rows(), 1, liveTimeoutMs);
        // The author's name has a wait of its own, because the row can be there before the name is
        // known. The reply chip below needs the name, so the press must come after this.
        QTRY_COMPARE_WITH_TIMEOUT(alices.row(0).data(CommentThreadModel::AuthorRole).toString(),
                                  QStringLiteral("bob"), liveTimeoutMs);
        alices.press(0, CommentDelegate::ReplyButton);
        const auto *chip = alices.dialog->findChild<QLabel *>(QStringLiteral("commentReplyChip"));
        QVERIFY(chip->isVisible());
        QCOMPARE(chip->text(), QStringLiteral("@bob"));
        alices.send(QStringLiteral("감사합니다"));
        QTRY_COMPARE_WITH_TIMEOUT(alices.rows(), 2, liveTimeoutMs);
        // Alice typed only the words of thanks. The stored text begins with "@bob", so the mention
        // was added on sending, and parent_id ties the reply to bob's comment.
        QCOMPARE(sqlAnswer(
                     QStringLiteral("select content || '|' || parent_id from public.comments where parent_id "
                                    "is not null")),
                 QStringLiteral("@bob 감사합니다|") + bobsComment);
        // The chip must go after the send, or the next comment would look like a reply to bob as
        // well.
        QVERIFY(!chip->isVisible());
        // bob learns of the reply.
        QTRY_COMPARE_WITH_TIMEOUT(
            sqlAnswer(QStringLiteral("select count(*) from public.mentions where to_user_id = $1"),
                      {bob.id()}),
            QStringLiteral("1"), liveTimeoutMs);
        QVERIFY(alices.row(1).data(CommentThreadModel::ReplyRole).toBool());
        QCOMPARE(alices.row(1).data(CommentThreadModel::ChipRole).toString(), QStringLiteral("@bob"));
        // This mark is polled while the two roles above are not, as it may be set after the row
        // has appeared.
        QTRY_VERIFY_WITH_TIMEOUT(alices.row(1).data(CommentThreadModel::ByPostAuthorRole).toBool(),
                                 liveTimeoutMs);
        const QString problem = hl::test::checkedScreenshot(
            *alices.dialog, QStringLiteral("board_post_comments.png"), QStringLiteral("스레드 글"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // bob deletes his comment after confirming; the reply goes with it, for both of them.
        QTRY_COMPARE_WITH_TIMEOUT(bobs.rows(), 2, liveTimeoutMs);
        QVERIFY(bobs.row(0).data(CommentThreadModel::MineRole).toBool());
        bobs.press(0, CommentDelegate::DeleteButton);
        hl::ConfirmDeleteDialog *confirm = nullptr;
        // The confirmation is looked up on each try until it exists, since the press need not open
        // it at once.
        QTRY_VERIFY_WITH_TIMEOUT((confirm = bobs.dialog->findChild<hl::ConfirmDeleteDialog *>()) != nullptr,
                                 liveTimeoutMs);
        QVERIFY(confirm->findChild<QLabel *>(QString(), Qt::FindChildrenRecursively) != nullptr);
        bool warnsOfReplies = false;
        // Goes through all labels of the confirmation, because the warning is recognised by its
        // text and not by an object name.
        for (const QLabel *label : confirm->findChildren<QLabel *>())
            warnsOfReplies |= label->text() == QStringLiteral("내 댓글 및 답글도 삭제됩니다.");
        QVERIFY(warnsOfReplies);
        // The confirming button is likewise found by its caption, so a changed caption shows up as
        // comments that are never deleted.
        for (QPushButton *button : confirm->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("삭제"))
                button->click();
        }
        // Zero, not one: the reply was alice's, yet it must disappear together with the comment it
        // answers.
        QTRY_COMPARE_WITH_TIMEOUT(sqlAnswer(QStringLiteral("select count(*) from public.comments")),
                                  QStringLiteral("0"), liveTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobs.rows(), 0, liveTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(alices.rows(), 0, liveTimeoutMs);
    }

    // A signed reply to someone's anonymous comment reaches its writer, though the replier cannot know
    // who that is; the notice names the replier only, and he cannot read back whom it reached.
    void aReplyToAnAnonymousCommentReachesItsWriter()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(bob.id(), QStringLiteral("질문 글"));
        // Alice's comment is written straight to the table, so she needs no dialog here and bob's
        // is the sole client thread in play.
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.comments (board_id, creator_id, content, is_anonymous, "
                           "anonymous_name) values ($1, $2, '익명 답변', true, '달빛')"),
            {post, alice.id()});

        Detail bobs(bob, post);
        QTRY_COMPARE_WITH_TIMEOUT(bobs.rows(), 1, liveTimeoutMs);
        // No wait is needed for this name: the alias is stored in the comment's own row, unlike
        // the name of a signed author.
        QCOMPARE(bobs.row(0).data(CommentThreadModel::AuthorRole).toString(), QStringLiteral("달빛"));
        bobs.press(0, CommentDelegate::ReplyButton);
        bobs.send(QStringLiteral("고마워요"));
        QTRY_COMPARE_WITH_TIMEOUT(bobs.rows(), 2, liveTimeoutMs);

        // The notice is looked up by alice's id, which bob's thread does not show him. The three
        // joined fields are the sender, the sender's anonymity and the text; "false" is right
        // because bob signs his reply, whatever alice did.
        QTRY_COMPARE_WITH_TIMEOUT(
            sqlAnswer(QStringLiteral("select concat_ws('|', from_user_id::text, is_anonymous::text, content) "
                                     "from public.mentions where to_user_id = $1"),
                      {alice.id()}),
            bob.id() + QStringLiteral("|false|'bob'님이 회원님의 댓글에 답글을 달았습니다."), liveTimeoutMs);
    }

    // A reply whose notice to the answered author is refused stays stored, and the replier learns that
    // the notice did not go.
    void aRefusedReplyNoticeSaysSo()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(bob.id(), QStringLiteral("질문 글"));
        LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.comments (board_id, creator_id, content) values ($1, $2, '답변')"),
            {post, alice.id()});

        // The dialog is opened and its row awaited before the privilege is taken away, so loading
        // cannot be what fails.
        Detail bobs(bob, post);
        QTRY_COMPARE_WITH_TIMEOUT(bobs.rows(), 1, liveTimeoutMs);
        // A named object, so that it lasts to the end of the test and covers the reply sent below.
        // Only inserting mentions is refused; inserting the comment itself still works, which is
        // the case under test.
        const hl::test::RefusedPrivilege refused(QStringLiteral("insert"), QStringLiteral("public.mentions"));
        bobs.press(0, CommentDelegate::ReplyButton);
        bobs.send(QStringLiteral("고마워요"));
        // The reply must show as a second row even though its notice fails.
        QTRY_COMPARE_WITH_TIMEOUT(bobs.rows(), 2, liveTimeoutMs);
        QLabel *bar = nullptr;
        // Searched from the host window and not from the dialog. The search is recursive, so it
        // finds the bar in the window as well as in a dialog above it.
        QTRY_VERIFY_WITH_TIMEOUT((bar = bobs.host.findChild<QLabel *>(QStringLiteral("messageBarText"))) !=
                                     nullptr,
                                 liveTimeoutMs);
        // Compares just the lead of the message, which leaves the cause that follows it open.
        QVERIFY2(bar->text().startsWith(hl::CommentInputOnly::mentionFailedLead), qPrintable(bar->text()));
        QCOMPARE(sqlAnswer(QStringLiteral("select count(*) from public.mentions")), QStringLiteral("0"));
    }

    // A reply is indented on the left and ends where the comment it answers ends: nothing of it is
    // drawn in the thread's right margin, and its buttons stand under the comment's.
    void aReplyKeepsTheThreadsRightEdge()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(alice.id(), QStringLiteral("답글 여백"));
        // Set back by one minute so that the comment is older than its reply and their order does
        // not hang on two nearly equal times.
        const QString comment = sqlAnswer(
            QStringLiteral("insert into public.comments (board_id, creator_id, content, created_at) "
                           "values ($1, $2, '질문입니다', now() - interval '1 minute') returning id"),
            {post, bob.id()});
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.comments (board_id, creator_id, content, parent_id) "
                           "values ($1, $2, '@bob 답입니다', $3)"),
            {post, alice.id(), comment});

        Detail alices(alice, post);
        QTRY_COMPARE_WITH_TIMEOUT(alices.rows(), 2, liveTimeoutMs);
        QVERIFY(alices.row(1).data(CommentThreadModel::ReplyRole).toBool());
        const QRect top = alices.thread->visualRect(alices.row(0));
        const QRect reply = alices.thread->visualRect(alices.row(1));
        // The last argument tells partRect whether the row is a reply. With the indent taken into
        // account, the right edges must still agree, although the left edges of the contents
        // differ.
        for (auto part : {CommentDelegate::LikeButton, CommentDelegate::ReplyButton})
            QCOMPARE(CommentDelegate::partRect(part, reply, true).right(),
                     CommentDelegate::partRect(part, top, false).right());
        const QImage drawn = alices.thread->viewport()->grab().toImage();
        const qreal ratio = drawn.devicePixelRatio();
        // The grabbed image is in device pixels, while row rectangles are in logical ones. At a
        // ratio of 2, the logical point (100, 30) is read at (200, 60); without the factor the
        // checks would look at the wrong spot on a scaled screen.
        const auto pixel = [&](int x, int y) {
            return drawn.pixelColor(QPoint(x, y) * ratio);
        };
        // The thread's background, in the right margin beside the comment.
        const QColor margin = pixel(top.right() - 5, top.center().y());
        // Same column as the margin sample, but at the reply's height: a reply shifted to the
        // right as a whole, instead of narrowed, would paint over it.
        QCOMPARE(pixel(top.right() - 5, reply.center().y()), margin);
        // 20 px from the left must still be bare background and 40 px must not, so the reply's
        // left edge lies somewhere between the two.
        QCOMPARE(pixel(top.left() + 20, reply.center().y()), margin);
        QVERIFY(pixel(top.left() + 40, reply.center().y()) != margin);
    }

    // A like the backend refuses says so in the window's bar, and the heart shows what is stored again.
    void aRefusedCommentLikeSaysSo()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(alice.id(), QStringLiteral("좋아요 글"));
        LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.comments (board_id, creator_id, content) values ($1, $2, '댓글')"),
            {post, bob.id()});
        Detail alices(alice, post);
        QTRY_COMPARE_WITH_TIMEOUT(alices.rows(), 1, liveTimeoutMs);
        // Taken away after the thread has loaded. The function is named with its argument type, as
        // PostgreSQL needs to identify it when granting or revoking.
        const hl::test::RefusedPrivilege refused(QStringLiteral("execute"),
                                                 QStringLiteral("function public.toggle_comment_like(uuid)"));

        alices.press(0, CommentDelegate::LikeButton);
        const hl::MessageBar *bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (bar = alices.dialog->findChild<hl::MessageBar *>(QStringLiteral("messageBar"))), liveTimeoutMs);
        // What did not happen, and why: the server refused.
        QCOMPARE(bar->text(), hl::BoardDetailScreen::likeFailedLead + u' ' +
                                  hl::failureCauseText(hl::FailureCause::Refused));
        // The colour is checked too, so the text cannot pass while being shown as an ordinary
        // notice.
        QCOMPARE(bar->colour(), hl::noticeColour(hl::Severity::Failure));
        // Nothing was stored by the refused call, so zero likes is the state the thread has to
        // return to.
        QCOMPARE(sqlAnswer(QStringLiteral("select count(*) from public.like_comments")), QStringLiteral("0"));
    }

    // Each comment shows its whole text, wrapped at word boundaries: a row is as tall as its lines, and
    // the thread takes the height the short post leaves, at the smallest window the app allows.
    void commentsShowTheirWholeText()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(alice.id(), QStringLiteral("긴 댓글들"));
        // Mixes Hangul with Latin words, so wrapping is tried on both. The trailing space
        // separates the repeats, and trimmed() drops the last one.
        const QString sentence =
            QStringLiteral("댓글이 길어지면 다음 줄로 넘어가야 합니다 words wrap whole. ");
        // The ages come out as 9, 8, 7, 5 and 3 minutes, so the shortest comment is the oldest.
        // With the oldest on top, the rows run from the shortest text to the longest, which the
        // height checks below depend on.
        for (int repeats : {1, 2, 3, 5, 7}) {
            LocalBackend::instance().sql(
                QStringLiteral("insert into public.comments (board_id, creator_id, content, created_at) "
                               "values ($1, $2, $3, now() - make_interval(mins => $4::int))"),
                {post, bob.id(), sentence.repeated(repeats).trimmed(), 10 - repeats});
        }

        Detail alices(alice, post);
        // Sized before anything is measured, because the wrapping and so each height depends on
        // the width of the dialog.
        alices.host.resize(1150, 600);
        alices.dialog->resize(690, 480);
        QTRY_COMPARE_WITH_TIMEOUT(alices.rows(), 5, liveTimeoutMs);
        // The post's header is as tall as it stays once the author's name has replaced the spinner.
        QTRY_VERIFY_WITH_TIMEOUT(
            alices.dialog->findChild<QLabel *>(QStringLiteral("postAuthor"))->isVisible(), liveTimeoutMs);
        QList<int> heights;
        for (int at = 0; at < 5; ++at)
            heights.append(alices.thread->visualRect(alices.row(at)).height());
        // A comment of one line takes 64 px; this is the base for the heights below.
        QCOMPARE(heights.first(), 64);
        for (int at = 1; at < 5; ++at) {
            // Strictly taller than the row before it: a cut-off text would stop growing at some
            // row.
            QVERIFY2(heights.at(at) > heights.at(at - 1), qPrintable(QStringLiteral("row %1").arg(at)));
            // Beyond the first line a row grows by whole lines of 24 px. Three lines, for example,
            // give 64 + 48 = 112, and 112 - 64 = 48 leaves no remainder.
            QCOMPARE((heights.at(at) - 64) % 24, 0);
        }
        // The header's new height reaches the thread at the dialog's next layout pass.
        QTRY_VERIFY2_WITH_TIMEOUT(alices.thread->height() >= 200,
                                  qPrintable(QString::number(alices.thread->height())), liveTimeoutMs);
        const QString problem = hl::test::checkedScreenshot(
            *alices.dialog, QStringLiteral("board_post_long_comments.png"), QStringLiteral("긴 댓글들"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The post, or the comment bob answers, goes while he writes under it: he is told so in the
    // board's words, what the backend answered goes to the log as a warning, and what he typed stays
    // to be copied.
    void aCommentOnWhatWasDeletedMeanwhileSaysItIsGone_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<bool>("postDeleted");
        QTest::addColumn<QString>("told");
        // The rows differ in what is being written and in what disappears. A reply whose post is
        // gone must be told about the post, not about the comment, though both have vanished.
        QTest::newRow("a comment, post deleted") << false << true << hl::PostGoneError::commentRefusedText;
        QTest::newRow("a reply, post deleted") << true << true << hl::PostGoneError::commentRefusedText;
        QTest::newRow("a reply, comment deleted")
            << true << false << QStringLiteral("댓글이 삭제되어 답글을 남길 수 없습니다.");
    }

    void aCommentOnWhatWasDeletedMeanwhileSaysItIsGone()
    {
        QFETCH(bool, reply);
        QFETCH(bool, postDeleted);
        QFETCH(QString, told);
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(alice.id(), QStringLiteral("곧 지워질 글"));
        // Only a reply needs a comment to answer; for a plain comment the thread stays empty.
        if (reply) {
            LocalBackend::instance().sql(QStringLiteral("insert into public.comments (board_id, creator_id, "
                                                        "content) values ($1, $2, '답해 주세요')"),
                                         {post, alice.id()});
        }
        Detail bobs(bob, post);
        if (reply) {
            QTRY_COMPARE_WITH_TIMEOUT(bobs.rows(), 1, liveTimeoutMs);
            bobs.press(0, CommentDelegate::ReplyButton);
        } else {
            // Without a row to wait for, the visible message stands for a loaded thread. Deleting
            // earlier could hit a dialog that is still loading.
            QTRY_VERIFY_WITH_TIMEOUT(
                bobs.dialog->findChild<QLabel *>(QStringLiteral("commentsMessage"))->isVisible(),
                liveTimeoutMs);
        }
        // The post is deleted through alice's client, as its author would do it, while the comment
        // is removed directly in the table.
        if (postDeleted)
            hl::test::waitFor(alice.providers().notifier(hl::boardProvider)->deleteBoard(post, alice.id()));
        else
            LocalBackend::instance().sql(QStringLiteral("delete from public.comments where board_id = $1"),
                                         {post});

        // Starts collecting here, after the setup, so that a warning logged while loading is not
        // counted in the exact number below.
        const hl::test::LoggedWarnings warnings;
        bobs.send(QStringLiteral("사라진 글에 댓글"));
        QTRY_VERIFY_WITH_TIMEOUT(bobs.failure->isVisible(), liveTimeoutMs);
        QCOMPARE(bobs.failure->text(), told);
        QCOMPARE(bobs.failure->palette().color(QPalette::WindowText), hl::theme::dangerText);
        // The text must survive a failure, whereas a successful send empties the field. It must
        // also stay editable, which the next check covers.
        QCOMPARE(bobs.field->toPlainText(), QStringLiteral("사라진 글에 댓글"));
        QVERIFY(!bobs.field->isReadOnly());
        // Polled with the macro's default timeout, as the warning need not be logged before the
        // message is shown. More than one line would also fail.
        QTRY_COMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().startsWith(QStringLiteral("hl.board Error adding comment: ")),
                 qPrintable(warnings.lines().first()));
        // Zero in all three cases: the refused text was not stored, and an answered comment has
        // gone with its post or by itself.
        QCOMPARE(sqlAnswer(QStringLiteral("select count(*) from public.comments")), QStringLiteral("0"));
    }

    // Bob has alice's post open and is typing when she deletes it: the live board tells his dialog,
    // which says so before he sends anything and keeps what he typed.
    void anOpenPostSaysItWasDeleted()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(alice.id(), QStringLiteral("곧 지워질 글"));
        Detail bobs(bob, post);
        auto *banner = bobs.dialog->findChild<QLabel *>(QStringLiteral("postGoneBanner"));
        QVERIFY(banner);
        QVERIFY(!banner->isVisible());
        // Put into the field but not sent, so whatever the dialog says from here on cannot be the
        // answer to a failed send.
        bobs.field->insertPlainText(QStringLiteral("보내기 전의 댓글"));
        // The live list must be up before the deletion, or it would only start from the empty board.
        QTRY_VERIFY_WITH_TIMEOUT(bob.providers().read(hl::boardStreamProvider).hasValue(), liveTimeoutMs);

        hl::test::waitFor(alice.providers().notifier(hl::boardProvider)->deleteBoard(post, alice.id()));

        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), liveTimeoutMs);
        QCOMPARE(banner->text(), hl::BoardDetailScreen::postDeletedText);
        QVERIFY(bobs.dialog->isVisible());
        // The line under the field appears although nothing was sent, with the same words a
        // refused comment would bring.
        QVERIFY(bobs.failure->isVisible());
        QCOMPARE(bobs.failure->text(), hl::PostGoneError::commentRefusedText);
        QCOMPARE(bobs.field->toPlainText(), QStringLiteral("보내기 전의 댓글"));
        // Liking is switched off as well, since there is no longer a post to like.
        QVERIFY(!bobs.dialog->findChild<QToolButton *>(QStringLiteral("postLike"))->isEnabled());
    }

    // Shift+Enter breaks the line and Enter sends: the comment keeps its two lines, and the other
    // user's thread shows both.
    void shiftEnterBreaksTheLineAndEnterSends()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = seedPost(alice.id(), QStringLiteral("두 줄 댓글"));
        Detail bobs(bob, post);
        QTRY_VERIFY_WITH_TIMEOUT(
            bobs.dialog->findChild<QLabel *>(QStringLiteral("commentsMessage"))->isVisible(), liveTimeoutMs);
        // Measured while the field is empty, as the base for the check that it grows with its
        // second line.
        const int oneLine = bobs.field->height();
        bobs.field->insertPlainText(QStringLiteral("첫 줄"));
        QTest::keyClick(bobs.field, Qt::Key_Return, Qt::ShiftModifier);
        bobs.field->insertPlainText(QStringLiteral("둘째 줄"));
        QCOMPARE(bobs.field->toPlainText(), QStringLiteral("첫 줄\n둘째 줄"));
        QVERIFY2(bobs.field->height() > oneLine, "the field shows its second line");
        // Shift+Enter must not have sent the first line by itself; the whole text is still in the
        // field at this point.
        QCOMPARE(sqlAnswer(QStringLiteral("select count(*) from public.comments")), QStringLiteral("0"));
        QTest::keyClick(bobs.field, Qt::Key_Return);
        // The emptied field serves as the sign that the comment is stored, which is why the query
        // after it runs without a wait.
        QTRY_COMPARE_WITH_TIMEOUT(bobs.field->toPlainText(), QString(), liveTimeoutMs);
        QCOMPARE(sqlAnswer(QStringLiteral("select content from public.comments")),
                 QStringLiteral("첫 줄\n둘째 줄"));

        // Alice opens the post after the send, so her thread is loaded from what was stored, line
        // break included.
        Detail alices(alice, post);
        QTRY_COMPARE_WITH_TIMEOUT(alices.rows(), 1, liveTimeoutMs);
        // One 24 px line more than a one-line comment's 64 px row.
        QCOMPARE(alices.thread->visualRect(alices.row(0)).height(), 64 + 24);
    }
};

// As the class lives in a .cpp file, its moc output has to be included after the definition, as
// done below.
HL_REGISTER_TEST(CommentThreadTest);
#include "tst_comment_thread.moc"
