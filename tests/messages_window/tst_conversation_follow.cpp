/*
 * Runs conversation windows against the local backend and checks the geometry of their lists:
 * where the scroll position goes when messages arrive, and whether rows are as tall as their
 * wrapped text. Messages are seeded by SQL or sent through the window, and the tests wait for the
 * expected row count before measuring. The helpers reach the list through the window's pane, so
 * they need a conversation that has loaded. Row positions and the delegate's measurements are
 * compared in the list's viewport coordinates.
 */
#include "conversation_window.h"
#include "features/messages/views/conversation_pane.h"
#include "features/messages/views/conversation_screen.h"
#include "features/messages/views/message_delegate.h"
#include "features/messages/views/message_input_bar.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/row_view.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

using hl::test::ConversationWindow;
using hl::test::LocalBackend;
using hl::test::Member;

namespace {

constexpr int followWaitMs = 20000;

// `count` messages of `sender`, a second apart, the last a minute ago.
void seedHistory(const QString &room, const QString &sender, int count)
{
    // With a count of 40, 'earlier 1' is dated 39 seconds before the minute mark and 'earlier 40'
    // exactly one minute ago. The distinct times give the rows a definite order, all of them older
    // than what the tests send later.
    LocalBackend::instance().sql(
        QStringLiteral(
            "insert into public.messages (chat_room_id, sender_id, content, created_at) "
            "select $1, $2, 'earlier ' || i, now() - interval '1 minute' - make_interval(secs => $3 - i) "
            "from generate_series(1, $3) as i"),
        {room, sender, count});
}

// Dereferences the pane, so the window must be showing its conversation by now.
hl::RowView &followList(const ConversationWindow &window)
{
    return *window.pane()->list();
}

// Whether the window shows its newest message, the list scrolled to its end.
bool showsNewest(const ConversationWindow &window)
{
    if (!window.pane())
        return false;
    hl::RowView &list = followList(window);
    const int rows = list.model()->rowCount();
    // An empty list counts as not there yet, so a polling caller keeps waiting instead of passing
    // before the rows arrive.
    if (rows == 0)
        return false;
    const QRect last = list.visualRect(list.model()->index(rows - 1, 0));
    const QScrollBar *scroll = list.verticalScrollBar();
    // Both halves are needed: a scroll bar with no range is at its maximum too, so the last row
    // must also lie entirely inside the viewport.
    return scroll->value() == scroll->maximum() && list.viewport()->rect().contains(last);
}

// Waits until the input bar has finished with one text before the caller types the next, so a
// burst goes out one message at a time and in order.
void sendAndWait(ConversationWindow &window, const QString &text)
{
    window.send(text);
    QTRY_VERIFY_WITH_TIMEOUT(!window.pane()->inputBar()->isSending(), followWaitMs);
}

// The rows of the list lie one under the other, each as tall as its bubble measured at the list's
// width now.
void checkRowsFitTheirText(const ConversationWindow &window)
{
    hl::RowView &list = followList(window);
    const QAbstractItemModel &model = *list.model();
    // A list without rows passes without checking anything, so callers wait for their messages
    // first.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const QSize wanted = list.itemDelegateForIndex(index)->sizeHint(list.optionFor(index), index);
        QCOMPARE(list.visualRect(index).height(), wanted.height());
        // `QRect::bottom()` is top + height - 1, hence the 1: a row at top 0 with height 30 has
        // bottom 29, and the next must start at 30.
        if (row > 0)
            QCOMPARE(list.visualRect(index).top(), list.visualRect(model.index(row - 1, 0)).bottom() + 1);
    }
}

// Gives the laid-out height of the first row with this text, or -1 if there is none.
int rowHeightOf(const ConversationWindow &window, const QString &text)
{
    hl::RowView &list = followList(window);
    const QAbstractItemModel &model = *list.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(Qt::DisplayRole).toString() == text)
            return list.visualRect(model.index(row, 0)).height();
    }
    return -1;
}

} // namespace

// How the conversation's list lays out and follows its messages, in real windows over the backend.
class ConversationFollowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // The sender's list goes to what was sent; a reader at the bottom stays there, one scrolled up is
    // left where they are.
    void theListFollowsTheNewestMessage()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        seedHistory(room, bob.id, 40);
        ConversationWindow aliceWindow(alice, room, bob.id);
        ConversationWindow bobWindow(bob, room, alice.id);
        QTRY_COMPARE_WITH_TIMEOUT(aliceWindow.shown().size(), 40, followWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobWindow.shown().size(), 40, followWaitMs);
        QTRY_VERIFY(showsNewest(aliceWindow));
        QTRY_VERIFY(showsNewest(bobWindow));

        for (int i = 0; i < 32; ++i)
            sendAndWait(aliceWindow, QStringLiteral("burst %1").arg(i));
        // 40 seeded and 32 sent make 72. `shown()` counts the pane's model, so this holds even if
        // the list itself carries just the newest rows.
        QTRY_COMPARE_WITH_TIMEOUT(aliceWindow.shown().size(), 72, followWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobWindow.shown().size(), 72, followWaitMs);
        QTRY_VERIFY(showsNewest(aliceWindow));
        QTRY_VERIFY(showsNewest(bobWindow));

        QScrollBar *bobScroll = followList(bobWindow).verticalScrollBar();
        // Halfway up stands for a reader busy with older messages. The position is kept to be
        // compared exactly later.
        const int readingAt = bobScroll->maximum() / 2;
        bobScroll->setValue(readingAt);
        QScrollBar *aliceScroll = followList(aliceWindow).verticalScrollBar();
        // Alice is scrolled up as well, so her return to the end below comes from her sending and
        // not from already being there.
        aliceScroll->setValue(aliceScroll->maximum() / 2);
        for (int i = 0; i < 3; ++i)
            sendAndWait(aliceWindow, QStringLiteral("more %1").arg(i));
        // 72 and 3 more. Bob's window must have received the new messages before his scroll
        // position means anything.
        QTRY_COMPARE_WITH_TIMEOUT(bobWindow.shown().size(), 75, followWaitMs);
        QTRY_VERIFY(showsNewest(aliceWindow));
        // New rows are added below, so the maximum grows while the value of a reader left in place
        // stays exactly the same.
        QCOMPARE(bobScroll->value(), readingAt);
        QVERIFY(!showsNewest(bobWindow));
    }

    // Bubbles are measured at the width the list has, from the moment the conversation shows and
    // after the window changes size, and their text wraps between words.
    void wrappedBubblesFitTheirText()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        const QString english =
            QStringLiteral("Pack my box with five dozen liquor jugs: internationalization, extraordinarily "
                           "incomprehensible counterrevolutionaries.");
        const QString korean = QStringLiteral(
            "다람쥐 헌 쳇바퀴에 타고파. 키스의 고유 조건은 입술끼리 만나야 하고 특별한 기술은 필요치 않다.");
        const QString shortOne = QStringLiteral("ok");
        const QString greeting = QStringLiteral("안녕하세요 반가워요");
        // The rows come out in this order: 0 English, 1 Korean, 2 short, 3 greeting, 4 English
        // again. Bob sends the Korean ones and alice the rest, so both sides of the conversation
        // get a wrapped bubble.
        for (const QString &text : {english, korean, shortOne, greeting, english}) {
            LocalBackend::instance().sql(
                QStringLiteral(
                    "insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, $3)"),
                {room, text == korean || text == greeting ? bob.id : alice.id, text});
        }
        ConversationWindow window(alice, room, bob.id);
        QTRY_COMPARE_WITH_TIMEOUT(window.shown().size(), 5, followWaitMs);
        checkRowsFitTheirText(window);
        // For a person to look at: wrapped bubbles in both scripts, none over another.
        hl::RowView &list = followList(window);
        // Row 3 is the greeting, the fourth text seeded above.
        const QModelIndex greetingRow = list.model()->index(3, 0);
        const auto *bubbles =
            static_cast<const hl::MessageDelegate *>(list.itemDelegateForIndex(greetingRow));
        const QRect greetingText = bubbles->textRect(list.optionFor(greetingRow), greetingRow);
        // The text rectangle is in viewport coordinates while the picture is of the host, so its
        // corner is mapped across. An empty result means that no problem was found.
        const QString problem = hl::test::checkedScreenshot(
            window.host(), QStringLiteral("conversation_wrapped.png"),
            hl::test::DrawnText{.text = greeting,
                                .place = QRect(list.viewport()->mapTo(&window.host(), greetingText.topLeft()),
                                               greetingText.size()),
                                .font = hl::MessageDelegate::messageFont(list.font())});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Collected over both widths and both texts: one case where the two ways of wrapping
        // differ in height is enough.
        bool wrapsDiffer = false;
        // One width above and one below the 500 the window starts with, so the rows have to be
        // measured again both for fewer and for more lines.
        for (const int width : {700, 420}) {
            const int before = followList(window).viewport()->width();
            window.host().resize(width, 600);
            // The new size reaches the list through events, so measuring before the viewport's
            // width has changed could check the old layout.
            QTRY_VERIFY(followList(window).viewport()->width() != before);
            checkRowsFitTheirText(window);
            const QFontMetrics metrics(hl::MessageDelegate::messageFont(followList(window).font()));
            // The width is what the delegate gives a bubble's text at this viewport width; the
            // height, 1048576 pixels, is just large enough not to matter.
            const QRect box(0, 0, hl::MessageDelegate::textWidth(followList(window).viewport()->width()),
                            1 << 20);
            const int oneLine = metrics.boundingRect(box, Qt::TextWordWrap, shortOne).height();
            for (const QString &text : {english, korean}) {
                const int byWords = metrics.boundingRect(box, Qt::TextWordWrap, text).height();
                wrapsDiffer =
                    wrapsDiffer ||
                    byWords !=
                        metrics.boundingRect(box, Qt::TextWordWrap | Qt::TextWrapAnywhere, text).height();
                // Comparing differences cancels whatever fixed space a bubble adds around its
                // text. If a line were 20 high and the text took three, `byWords` would be 60 and
                // `oneLine` 20, so the two rows must differ by 40 whatever the padding.
                QCOMPARE(rowHeightOf(window, text) - rowHeightOf(window, shortOne), byWords - oneLine);
            }
        }
        // Otherwise the texts would not tell wrapping between words from wrapping anywhere.
        QVERIFY(wrapsDiffer);
    }
};

HL_REGISTER_TEST(ConversationFollowTest);
#include "tst_conversation_follow.moc"
