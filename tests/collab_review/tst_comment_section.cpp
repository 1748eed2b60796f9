/*
 * Runs a note's comment section against the local backend: replying, deleting a thread, scrolling
 * a long one, and the messages for refused writes. Each test builds its own fixture, stores the
 * note and starting comments, and then puts the section into the window of the user who reads it.
 * Actions go through the visible controls, and results are read both from the lines on screen and
 * from the database, because a line can vanish while its row stays. Tests that revoke a right
 * grant it again themselves.
 */
#include "base/state/provider_container.h"
#include "features/collab/views/note_comment_item.h"
#include "features/collab/views/note_comment_section.h"
#include "features/mentions/view_models/mention_view_model.h"
#include "review_fixture.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using hl::NoteCommentItem;
using hl::NoteCommentSection;
using hl::test::LocalBackend;
using hl::test::ReviewFixture;

namespace {

// Counts rows at any depth of reply, also those the section does not show.
const QString commentsOfNote = QStringLiteral("select count(*) from public.note_comments where note_id = $1");

// The comment lines the section shows, top to bottom: "author|text|indent".
QStringList shown(NoteCommentSection &section)
{
    QStringList lines;
    // Only lines that exist as widgets are listed, so for a long thread this is a part of the
    // comments and its size tells how many were built.
    for (NoteCommentItem *item : section.findChildren<NoteCommentItem *>(QStringLiteral("noteComment"))) {
        const auto *author = item->findChild<QLabel *>(QStringLiteral("commentAuthor"));
        QStringList text;
        // A mention and the words after it are separate labels. They are joined with nothing
        // between, so the space in "@alice 좋아요" has to come from the labels' own text.
        for (QLabel *label : item->findChildren<QLabel *>()) {
            if (label->objectName() == QStringLiteral("mentionChip") ||
                label->objectName() == QStringLiteral("commentText"))
                text.append(label->text());
        }
        // The left margin is the indent: 0 for a top-level comment and 30 for a reply, as in
        // "bob|@alice 좋아요 계속 쓰세요|30". A line without an author label gives "?" and not a crash.
        lines.append((author ? author->text() : QStringLiteral("?")) + u'|' + text.join(QString()) + u'|' +
                     QString::number(item->layout()->contentsMargins().left()));
    }
    return lines;
}

// Finds a line by its comment's id, not its text. Null means that no widget exists for it now:
// deleted, not loaded yet, or, in a long thread, too far out of view to have been built.
NoteCommentItem *itemOf(NoteCommentSection &section, const QString &commentId)
{
    for (NoteCommentItem *item : section.findChildren<NoteCommentItem *>(QStringLiteral("noteComment"))) {
        if (item->property("commentId").toString() == commentId)
            return item;
    }
    return nullptr;
}

// Replaces whatever the input holds and sends it with Return. A reply chosen beforehand stays
// chosen, so the same call sends a reply or a top-level comment depending on the chip. Sending is
// asynchronous, so callers poll for the outcome.
void type(NoteCommentSection &section, const QString &text)
{
    section.input()->setFocus();
    section.input()->setPlainText(text);
    QTest::keyClick(section.input(), Qt::Key_Return);
}

} // namespace

// The comment thread of a note as its readers use it.
class CommentSectionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Comes before each test and data row; the fixture is then built inside the test, on the
    // emptied state.
    void init() { LocalBackend::instance().reset(); }

    // Bob replies to alice's comment in his window while her own providers watch her mentions, so
    // both ends of one reply are checked. A second, top-level comment then shows that the mention
    // belonged to the reply alone.
    void aReplyIsThreadedAndMentionsItsParentsAuthor()
    {
        ReviewFixture fixture;
        const QString noteId = fixture.publishedNote(hl::test::linesDocument({QStringLiteral("첫 줄")}));
        const QString first = fixture.comment(fixture.alice(), noteId, QStringLiteral("의견 주세요"));
        hl::ProviderContainer &alice = fixture.alice().providers();
        // Held in a named variable for the whole test, so that alice's stream stays watched from
        // before the reply until its content is read. The callback is empty because the values are
        // read directly.
        const hl::Subscription mentions = alice.watch(hl::mentionStreamProvider(fixture.alice().id()), [] {});

        auto *layout = new QVBoxLayout(&fixture.bobWindow());
        auto *section = new NoteCommentSection(fixture.bob().providers(), fixture.alice().id(), noteId,
                                               fixture.bob().id(), &fixture.bobWindow());
        layout->addWidget(section);
        fixture.bobWindow().show();
        QTRY_COMPARE(shown(*section), QStringList{QStringLiteral("alice|의견 주세요|0")});
        // Alice wrote both the note and this comment, so her line carries the owner's mark.
        QVERIFY(itemOf(*section, first)->findChild<QLabel *>(QStringLiteral("ownerMark")));
        // Only the author may delete a comment.
        QVERIFY(!itemOf(*section, first)->findChild<QToolButton *>(QStringLiteral("deleteCommentButton")));

        QTest::mouseClick(itemOf(*section, first)->findChild<QPushButton *>(QStringLiteral("replyButton")),
                          Qt::LeftButton);
        // The chip names the author of the comment being answered; it is the visible sign that the
        // next send will be a reply.
        QCOMPARE(section->findChild<QLabel *>(QStringLiteral("replyChip"))->text(), QStringLiteral("@alice"));
        type(*section, QStringLiteral("좋아요 계속 쓰세요"));
        QTRY_COMPARE(shown(*section), QStringList({QStringLiteral("alice|의견 주세요|0"),
                                                   QStringLiteral("bob|@alice 좋아요 계속 쓰세요|30")}));
        // After a send the input is empty and the chip is hidden, so the next text starts a new
        // thread. Without that the last comment below would come out indented.
        QTRY_COMPARE(section->input()->toPlainText(), QString());
        QVERIFY(section->findChild<QLabel *>(QStringLiteral("replyChip"))->isHidden());

        // Alice is told once, in the product's words.
        QTRY_COMPARE(alice.read(hl::mentionStreamProvider(fixture.alice().id())).value().size(), 1);
        QCOMPARE(alice.read(hl::mentionStreamProvider(fixture.alice().id())).value().first().content,
                 QStringLiteral("bob 님이 회원님의 댓글에 답글을 달았습니다."));

        // A top-level comment mentions nobody.
        type(*section, QStringLiteral("하나 더"));
        // The count is polled first, so that last() is the new line and not the reply.
        QTRY_COMPARE(shown(*section).size(), 3);
        QCOMPARE(shown(*section).last(), QStringLiteral("bob|하나 더|0"));
        // Still one row after three comments: the one from the reply. Mentions refer to the note
        // through board_id.
        QCOMPARE(hl::test::countOf(QStringLiteral("select count(*) from public.mentions where board_id = $1"),
                                   noteId),
                 1);

        // Made small only now, for the picture; the checks above ran in the larger window.
        fixture.bobWindow().resize(480, 360);
        const QString problem = hl::test::checkedScreenshot(
            fixture.bobWindow(), QStringLiteral("comment_thread.png"), QStringLiteral("답글"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The thread is three deep with alternating authors: alice's comment, bob's reply, alice's
    // reply to that, plus a separate comment by bob. Alice deletes the first, so bob's reply must
    // go with it, and of four rows one is left.
    void deletingACommentTakesItsWholeThread()
    {
        ReviewFixture fixture;
        const QString noteId = fixture.publishedNote(hl::test::linesDocument({QStringLiteral("첫 줄")}));
        const QString top = fixture.comment(fixture.alice(), noteId, QStringLiteral("위"));
        const QString reply = fixture.comment(fixture.bob(), noteId, QStringLiteral("@alice 답"), top);
        // Hangs below the reply and not below the top comment, so a deletion reaching only direct
        // children would leave this row behind.
        fixture.comment(fixture.alice(), noteId, QStringLiteral("@bob 답의 답"), reply);
        const QString other = fixture.comment(fixture.bob(), noteId, QStringLiteral("따로"));

        auto *layout = new QVBoxLayout(&fixture.aliceWindow());
        auto *section = new NoteCommentSection(fixture.alice().providers(), fixture.alice().id(), noteId,
                                               fixture.alice().id(), &fixture.aliceWindow());
        layout->addWidget(section);
        fixture.aliceWindow().show();
        QTRY_COMPARE(shown(*section).size(), 4);

        QTest::mouseClick(
            itemOf(*section, top)->findChild<QToolButton *>(QStringLiteral("deleteCommentButton")),
            Qt::LeftButton);
        // This wording announces that the replies go too; aFailedDeletionIsShown() gets the
        // shorter text for a comment without any.
        QCOMPARE(hl::test::answerDeleteConfirmation(*section, true),
                 QStringLiteral("내 댓글 및 답글도 삭제됩니다."));
        QCOMPARE(hl::test::shownMessageBar(*section), QStringLiteral("댓글이 삭제되었습니다."));
        QTRY_COMPARE(shown(*section), QStringList{QStringLiteral("bob|따로|0")});
        // Nothing of the thread stays behind unseen.
        QCOMPARE(hl::test::countOf(commentsOfNote, noteId), 1);
        // The separate comment is found by its id, so it is the very line from before that
        // survived.
        QVERIFY(itemOf(*section, other));
    }

    // With 120 comments the section must know them all but have widgets for fewer than 60, both at
    // the top and after a jump to the end.
    void aLongThreadBuildsTheLinesInViewAndTheRestOnScrolling()
    {
        ReviewFixture fixture;
        const QString noteId = fixture.publishedNote(hl::test::linesDocument({QStringLiteral("첫 줄")}));
        constexpr int count = 120;
        // The rows lie one minute apart, which fixes their order: "의견 1" is the oldest and "의견
        // 120" the newest. Only the count is put into the text through %1; note and author are
        // bound as $1 and $2.
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.note_comments (note_id, creator_id, content, created_at) "
                           "select $1, $2, '의견 ' || i, timestamptz '2026-12-14 00:00:00+00' + i * interval '1 minute' "
                           "from generate_series(1, %1) i")
                .arg(count),
            {noteId, fixture.alice().id()});
        const QString last = LocalBackend::instance().sqlValue(
            QStringLiteral("select id from public.note_comments where content = $1"),
            {QStringLiteral("의견 %1").arg(count)});

        auto *layout = new QVBoxLayout(&fixture.bobWindow());
        auto *section = new NoteCommentSection(fixture.bob().providers(), fixture.alice().id(), noteId,
                                               fixture.bob().id(), &fixture.bobWindow());
        layout->addWidget(section);
        fixture.bobWindow().resize(480, 360);
        fixture.bobWindow().show();
        // All 120 comments are counted as soon as they are loaded, whether or not a line was built
        // for them.
        QTRY_COMPARE(section->commentCount(), count);
        // Once the author's profile is in, the first lines show who wrote them.
        QTRY_VERIFY(!shown(*section).isEmpty());
        QTRY_COMPARE(shown(*section).first(), QStringLiteral("alice|의견 1|0"));
        QVERIFY2(shown(*section).size() < count / 2, qPrintable(QString::number(shown(*section).size())));
        // Pins the starting point: without it, finding the last line after scrolling would prove
        // nothing.
        QVERIFY(!itemOf(*section, last));

        // Scrolled to the end, the last line is there and answers like any other.
        auto *thread = section->findChild<QScrollArea *>(QStringLiteral("commentThread"));
        // Guessed heights turn into measured ones as lines are built, which may move the end: the
        // user scrolls on until it stays.
        QScrollBar *bar = thread->verticalScrollBar();
        // The comma operator makes each retry scroll to the current maximum before it tests. If
        // building lines raises the maximum, the bar is no longer at the end, the test fails and
        // the next retry scrolls again. It stops once the last line exists and the end has held
        // still.
        QTRY_VERIFY((bar->setValue(bar->maximum()), itemOf(*section, last) && bar->value() == bar->maximum()));
        NoteCommentItem *item = itemOf(*section, last);
        // Existing is not enough: the middle of the line, mapped into the viewport's coordinates,
        // must lie inside the visible part.
        QVERIFY(thread->viewport()->rect().contains(item->mapTo(thread->viewport(), item->rect().center())));
        // Fewer than 60 lines here too, so the jump did not build everything on the way down.
        QVERIFY(shown(*section).size() < count / 2);
        QTest::mouseClick(item->findChild<QPushButton *>(QStringLiteral("replyButton")), Qt::LeftButton);
        QCOMPARE(section->findChild<QLabel *>(QStringLiteral("replyChip"))->text(), QStringLiteral("@alice"));
    }

    // A send or a reply's notice the backend refuses says what did not happen in the product's words,
    // as a failure; the backend's own text stays in the log.
    void aRefusedSendSaysSoInTheProductsWords_data()
    {
        // `revoked` is the table whose inserts are refused, `reply` whether bob answers alice's
        // comment, and `told` the message expected. Refusing the comment table stops the send
        // itself; refusing the mention table lets the comment through and stops only the notice.
        QTest::addColumn<QString>("revoked");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("told");
        QTest::newRow("comment") << QStringLiteral("public.note_comments") << false
                                 << NoteCommentSection::sendFailedText;
        QTest::newRow("reply notice")
            << QStringLiteral("public.mentions") << true << NoteCommentSection::mentionFailedText;
    }

    void aRefusedSendSaysSoInTheProductsWords()
    {
        QFETCH(QString, revoked);
        QFETCH(bool, reply);
        QFETCH(QString, told);
        ReviewFixture fixture;
        const QString noteId = fixture.publishedNote(hl::test::linesDocument({QStringLiteral("첫 줄")}));
        const QString first = fixture.comment(fixture.alice(), noteId, QStringLiteral("의견 주세요"));
        auto *layout = new QVBoxLayout(&fixture.bobWindow());
        auto *section = new NoteCommentSection(fixture.bob().providers(), fixture.alice().id(), noteId,
                                               fixture.bob().id(), &fixture.bobWindow());
        layout->addWidget(section);
        fixture.bobWindow().show();
        QTRY_VERIFY(itemOf(*section, first));
        // The reply is chosen before the right is revoked, so the refusal can only hit the send.
        if (reply)
            QTest::mouseClick(
                itemOf(*section, first)->findChild<QPushButton *>(QStringLiteral("replyButton")),
                Qt::LeftButton);

        // The right is taken from the database role, so the refusal is the backend's own and the
        // section goes through its real error path.
        LocalBackend::instance().sql(QStringLiteral("revoke insert on %1 from authenticated").arg(revoked));
        type(*section, QStringLiteral("보낼 말"));
        const QString bar = hl::test::shownMessageBar(*section);
        const hl::MessageBar *barShown =
            fixture.bobWindow().findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
        // Taken now and compared later. Without a bar the colour stays invalid and cannot equal
        // the failure colour, so the test fails without dereferencing null.
        const QColor colour = barShown ? barShown->colour() : QColor();
        // Granted before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave the right revoked. The rows expected at the end follow from the
        // table: two when only the notice was refused, one when the comment was.
        LocalBackend::instance().sql(QStringLiteral("grant insert on %1 to authenticated").arg(revoked));
        QCOMPARE(bar, told);
        QCOMPARE(colour, hl::noticeColour(hl::Severity::Failure));
        // The reply itself is stored and shown; the page is quiet before it closes.
        QTRY_COMPARE(shown(*section).size(), reply ? 2 : 1);
    }

    // Bob tries to delete his own comment on alice's note, so the button is offered and the
    // refusal comes only from the database.
    void aFailedDeletionIsShown()
    {
        ReviewFixture fixture;
        const QString noteId = fixture.publishedNote(hl::test::linesDocument({QStringLiteral("첫 줄")}));
        const QString mine = fixture.comment(fixture.bob(), noteId, QStringLiteral("지울 댓글"));
        auto *layout = new QVBoxLayout(&fixture.bobWindow());
        auto *section = new NoteCommentSection(fixture.bob().providers(), fixture.alice().id(), noteId,
                                               fixture.bob().id(), &fixture.bobWindow());
        layout->addWidget(section);
        fixture.bobWindow().show();
        QTRY_VERIFY(itemOf(*section, mine));

        // Revoked once the line is on screen, so loading is not affected and the deletion is the
        // step that fails.
        LocalBackend::instance().sql(
            QStringLiteral("revoke delete on public.note_comments from authenticated"));
        QTest::mouseClick(
            itemOf(*section, mine)->findChild<QToolButton *>(QStringLiteral("deleteCommentButton")),
            Qt::LeftButton);
        QCOMPARE(hl::test::answerDeleteConfirmation(*section, true), QStringLiteral("댓글이 삭제됩니다."));
        // The bar's text is kept so that the right can be granted again before it is compared.
        const QString bar = hl::test::shownMessageBar(*section);
        LocalBackend::instance().sql(QStringLiteral("grant delete on public.note_comments to authenticated"));
        QCOMPARE(bar, QStringLiteral("댓글 삭제 중 오류가 발생했습니다."));
        // The row must still be there: the message reports a deletion that really did not happen.
        QCOMPARE(hl::test::countOf(commentsOfNote, noteId), 1);
    }
};

HL_REGISTER_TEST(CommentSectionTest);
#include "tst_comment_section.moc"
