/*
 * Drives a chat input box with simulated clicks, keys and direct calls, then checks its mode
 * badge, tooltips, submitted text, field height and elided label. A small fixture owns the box and
 * stands in for its host: the callbacks append to lists that the tests compare with the expected
 * calls. The box gets its mode flags only from outside, through the constructor or setModes, so a
 * press is checked as a report and not as a change of mode. The table-driven tests take their rows
 * from a matching _data slot. The last test saves a picture of the box in PDF mode.
 */
#include "features/ai/views/chat_input_widget.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using hl::ChatInputWidget;

namespace {

// Exact colours expected from _getActiveSearchModeColor: green for web, blue for note, purple for
// space, red for PDF, grey when no flag is set.
const QColor green(0x4C, 0xAF, 0x50);
const QColor blue(0x21, 0x96, 0xF3);
const QColor purple(0x9C, 0x27, 0xB0);
const QColor red(0xF4, 0x43, 0x36);
const QColor grey(0x9E, 0x9E, 0x9E);

// An input box whose callbacks record what they were called with.
struct Host
{
    // Both lists keep the order of the calls, so comparing one whole list checks the count, the
    // order and the content at once.
    QStringList sent;
    QStringList toggles;
    // Declared last so that it is destroyed first: the callbacks held by the box point into this
    // Host and must not outlive the lists above.
    std::unique_ptr<ChatInputWidget> box;

    // The lambdas capture this, so a Host has to stay where it was built; moving it would leave
    // the box calling into the old object. The three toggle callbacks have the same shape, so
    // swapping two would still compile, and only the recorded names tell them apart.
    Host(bool web, bool note, bool space, bool pdf)
    {
        box = std::make_unique<ChatInputWidget>([this](const QString &text) { sent.append(text); }, web, note,
                                                space, [this] { toggles.append(QStringLiteral("web")); },
                                                [this] { toggles.append(QStringLiteral("note")); },
                                                [this] { toggles.append(QStringLiteral("space")); },
                                                QStringLiteral("My note"), pdf);
        // A fixed starting size, so that wrapping does not begin from a platform's default width.
        box->resize(420, 120);
    }
};

} // namespace

class ChatInputWidgetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void badgeAndTooltipsFollowTheFlags_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("note");
        QTest::addColumn<bool>("space");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QStringList>("tips"); // web, note, space

        // Tooltips name what a press would lead to, not the current state. With PDF off, a toggle
        // that is off offers its own search, and one that is on offers the return to normal chat
        // ("일반 대화 모드").
        const QStringList offerAll{"웹 검색 모드", "노트 검색 모드", "Space 검색 모드"};
        const QStringList leavePdf{"PDF 모드 종료 후 웹 검색 시작", "PDF 모드 종료 후 노트 검색 시작",
                                   "PDF 모드 종료 후 Space 검색 시작"};
        QTest::newRow("no flag: the context name in grey")
            << false << false << false << false << "My note" << grey << offerAll;
        QTest::newRow("pdf alone") << false << false << false << true << "PDF Auto-Search" << red << leavePdf;
        // Badge and tooltips follow different rules here: web outranks PDF for the label and
        // colour, yet PDF alone decides the tooltips, so even the active web toggle speaks of
        // leaving PDF mode.
        QTest::newRow("pdf and web: web wins, tips leave pdf")
            << true << false << false << true << "Web Search" << green << leavePdf;
        QTest::newRow("note on") << false << true << false << false << "Note Search" << blue
                                 << QStringList{"웹 검색 모드", "일반 대화 모드", "Space 검색 모드"};
        QTest::newRow("space on") << false << false << true << false << "Space Search" << purple
                                  << QStringList{"웹 검색 모드", "노트 검색 모드", "일반 대화 모드"};
        // Note comes before space in the badge, but both toggles still offer normal chat because
        // both flags are on.
        QTest::newRow("two flags: the first by order names the badge")
            << false << true << true << false << "Note Search" << blue
            << QStringList{"웹 검색 모드", "일반 대화 모드", "일반 대화 모드"};
    }

    void badgeAndTooltipsFollowTheFlags()
    {
        // QFETCH finds a column by name and type, so these must match the addColumn calls exactly.
        QFETCH(bool, web);
        QFETCH(bool, note);
        QFETCH(bool, space);
        QFETCH(bool, pdf);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        QFETCH(QStringList, tips);

        Host host(web, note, space, pdf);
        QCOMPARE(host.box->_getActiveSearchModeText(), label);
        QCOMPARE(host.box->_getActiveSearchModeColor(), colour);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{host.box->webToggle()->toolTip(), host.box->noteToggle()->toolTip(),
                              host.box->spaceToggle()->toolTip()}),
                 tips);

        // The flags come anew from the host; the box redraws from them alone.
        host.box->setModes(false, false, false, QStringLiteral("Loading..."), false);
        // With every flag off the context name shows through, whichever flags the row began with.
        QCOMPARE(host.box->_getActiveSearchModeText(), QStringLiteral("Loading..."));
    }

    void togglesOnlyReportPresses()
    {
        Host host(false, false, false, false);
        // Pressed in a different order from the constructor's web, note, space, so the list
        // reflects the presses themselves.
        QTest::mouseClick(host.box->noteToggle(), Qt::LeftButton);
        QTest::mouseClick(host.box->webToggle(), Qt::LeftButton);
        QTest::mouseClick(host.box->spaceToggle(), Qt::LeftButton);
        QCOMPARE(host.toggles, QStringList({"note", "web", "space"}));
        // Host records the press but never calls setModes, so the badge must still show the
        // context name.
        QCOMPARE(host.box->_getActiveSearchModeText(), QStringLiteral("My note"));
    }

    void submitsTrimmedTextAndClears_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("left");

        QTest::newRow("blanks around, send button") << "  hello  " << false << QStringList{"hello"} << "";
        // Only the ends are trimmed: the tab, the last space and the newline go, while the space
        // between the words stays.
        QTest::newRow("blanks around, Enter") << "\thello there \n"
                                              << true << QStringList{"hello there"} << "";
        // Text that trims to nothing is not sent and stays in the field untouched. In the Enter
        // row this also shows that the key adds no line break of its own.
        QTest::newRow("blank only, send button") << "  \n  " << false << QStringList{} << "  \n  ";
        QTest::newRow("blank only, Enter") << " \n " << true << QStringList{} << " \n ";
    }

    void submitsTrimmedTextAndClears()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QStringList, sent);
        QFETCH(QString, left);

        Host host(false, false, false, false);
        host.box->field()->setPlainText(typed);
        if (byEnter)
            QTest::keyClick(host.box->field(), Qt::Key_Return);
        else
            QTest::mouseClick(host.box->sendButton(), Qt::LeftButton);
        QCOMPARE(host.sent, sent);
        QCOMPARE(host.box->field()->toPlainText(), left);
    }

    void shiftEnterBreaksTheLine()
    {
        Host host(false, false, false, false);
        host.box->field()->setPlainText(QStringLiteral("first"));
        // setPlainText leaves the cursor at the start; without this move the break and "second"
        // would land before "first".
        host.box->field()->moveCursor(QTextCursor::End);
        QTest::keyClick(host.box->field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(host.box->field(), QStringLiteral("second"));
        QVERIFY(host.sent.isEmpty());
        QCOMPARE(host.box->field()->toPlainText(), QStringLiteral("first\nsecond"));
        const int twoLines = host.box->field()->height();
        host.box->field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
        QVERIFY(host.box->field()->height() > twoLines);
        const int tall = host.box->field()->height();
        host.box->field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
        // Eight and eleven lines are both over the limit, so the heights must be equal.
        QCOMPARE(host.box->field()->height(), tall); // five lines at most, then it scrolls
    }

    // A placeholder longer than a narrow field is wide wraps, and the empty field is tall enough to show
    // all of it; typing brings it back to the text's height.
    void aWrappedPlaceholderIsShownWhole()
    {
        Host host(false, false, false, false);
        host.box->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.box.get()));
        QTest::keyClicks(host.box->field(), QStringLiteral("hi"));
        QTRY_VERIFY(host.box->field()->height() > 0);
        // Height of a field holding one short line, the baseline for both the growth and the
        // return below.
        const int oneLine = host.box->field()->height();
        host.box->field()->clear();
        host.box->field()->setPlaceholderText(QStringLiteral("Ask me anything about Python, its libraries and more"));
        host.box->resize(240, 120);
        // Polled rather than checked once, since the new width may reach the field only after
        // events are processed.
        QTRY_VERIFY(host.box->field()->height() > oneLine);
        const QFontMetrics metrics(host.box->field()->font());
        // The width left for text: the document margin is taken off on both sides, or the wrap
        // computed below could have too few lines.
        const int width = host.box->field()->viewport()->width() -
                          int(host.box->field()->document()->documentMargin() * 2);
        // The height of 1000 is only generous room; the result is the height the wrapped text
        // really takes.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap,
                                                   host.box->field()->placeholderText());
        // Compares the viewport, not the field, because the field's frame shows no text.
        QVERIFY(host.box->field()->viewport()->height() >= wrapped.height());
        QTest::keyClicks(host.box->field(), QStringLiteral("hi"));
        QTRY_COMPARE(host.box->field()->height(), oneLine);
    }

    // The badge is at most 150 pixels wide: its label is shown whole when it fits beside the PDF mark
    // and tag, and cut with "…" when it does not; it is never clipped, and its tooltip is the whole
    // label.
    void theBadgeShowsItsWholeLabelOrElidesIt_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("context");
        QTest::newRow("PDF Auto-Search beside its mark and tag") << true << "My note";
        QTest::newRow("a short context name") << false << "My note";
        QTest::newRow("a context name longer than the badge")
            << false << "2026년 12월 정기 전체 회의의 안건과 결정 사항";
    }

    void theBadgeShowsItsWholeLabelOrElidesIt()
    {
        QFETCH(bool, pdf);
        QFETCH(QString, context);

        Host host(false, false, false, pdf);
        host.box->setModes(false, false, false, context, pdf);
        host.box->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.box.get()));
        // Both lookups go by object name, so the widget must keep "modeBadge" and, inside it,
        // "modeLabel".
        auto *badge = host.box->findChild<QWidget *>(QStringLiteral("modeBadge"));
        auto *label = badge->findChild<QLabel *>(QStringLiteral("modeLabel"));
        const QString whole = host.box->_getActiveSearchModeText();
        QCOMPARE(label->toolTip(), whole);
        QVERIFY(badge->width() <= 150);

        const QFontMetricsF metrics(label->font());
        // Measures the text actually set, elided or not, against the space the label really got.
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("\"%1\" is clipped to %2 pixels")
                                .arg(label->text())
                                .arg(label->contentsRect().width())));
        // What the badge's 150 pixels leave the label beside its margins and the mark and tag.
        const QMargins margins = badge->layout()->contentsMargins();
        // With margins of 8 on each side, spacing of 4 and one visible 20-pixel mark, room would
        // be 150 - 16 - 24 = 110.
        int room = 150 - margins.left() - margins.right();
        // Hidden labels take no space in a layout, so only visible ones are subtracted, each with
        // the one gap that separates it from its neighbour.
        for (const QLabel *other : badge->findChildren<QLabel *>())
            if (other != label && other->isVisible())
                room -= other->width() + badge->layout()->spacing();
        if (metrics.horizontalAdvance(whole) <= room) {
            QCOMPARE(label->text(), whole);
        } else {
            QVERIFY(label->text().endsWith(u'…'));
            // Dropping the final "…" must leave a prefix of the full label: "2026년…" passes
            // because the label starts with "2026년".
            QVERIFY(whole.startsWith(label->text().chopped(1)));
        }
    }

    void screenshot()
    {
        Host host(false, false, false, true);
        host.box->field()->setPlainText(QStringLiteral("이 문서의 요약을 알려줘"));
        host.box->show();
        const QString problem =
            hl::test::checkedScreenshot(*host.box, QStringLiteral("chat_input_widget.png"));
        // An empty string means success; otherwise the text becomes the failure message.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file must
// have its moc output compiled in that same file.
HL_REGISTER_TEST(ChatInputWidgetTest);
#include "tst_chat_input_widget.moc"
