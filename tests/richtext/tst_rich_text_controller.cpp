/*
 * Tests the controller that keeps a note as an editable QTextDocument and gives it back as a
 * stored document. Notes are written as JSON lists, read by parsed, loaded with setDocument,
 * edited through the controller's calls and read back with document(), then compared in printed or
 * normalized form. Fixed rows cover single rules, while two seeded tests load random notes and
 * apply random edits. Offsets count UTF-16 units, with one for an embed and one for a line break,
 * and the last line break is part of the length.
 */
#include "document/document_reader.h"
#include "document/normalized_document.h"
#include "document_positions.h"
#include "random_delta.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_controller.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using hl::document::NoteDocument;
using hl::richtext::RichTextController;

namespace {

// Text that is no valid JSON gives an empty array here without an error, so a typo in a row shows
// up as an empty note and not as a parse failure.
NoteDocument parsed(const QByteArray &json)
{
    return hl::document::readDocument(QJsonDocument::fromJson(json).array()).document;
}

// A stored document as the controller prints it (keys sorted).
QString canonical(const QByteArray &json)
{
    return hl::test::printed(parsed(json));
}

NoteDocument roundTrip(const NoteDocument &document)
{
    RichTextController controller;
    controller.setDocument(document);
    return controller.document();
}

// The controller's document read again with none of its lines kept from earlier reads.
NoteDocument readFromScratch(const RichTextController &controller)
{
    // The lines kept between reads hang on the text blocks as user data; setting null deletes
    // them, and document() then has to build its answer from the text and formats alone. This
    // changes the controller's kept state although the reference is const.
    for (QTextBlock block = controller.textDocument()->begin(); block.isValid(); block = block.next())
        block.setUserData(nullptr);
    return controller.document();
}

} // namespace

class RichTextControllerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBackWhatItLoaded_data();
    void readsBackWhatItLoaded();
    void randomDocumentsSurviveLoading();
    void randomEditsKeepDocumentAndTextInStep();
    void plainTextCountsEmbedsAsOnePosition();
    void linesRunLeftToRightUnlessTheySayOtherwise();
    void formatsLinesAndRuns_data();
    void formatsLinesAndRuns();
    void selectionStyleIsWhatTheWholeSelectionShares_data();
    void selectionStyleIsWhatTheWholeSelectionShares();
    void indentsAndOutdentsSelectedLines();
    void undoesAndRedoes();
    void signalsChanges();
};

void RichTextControllerTest::readsBackWhatItLoaded_data()
{
    // Where both columns hold the same list the row asks for a lossless trip; where the content
    // differs it shows what loading tidies up.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("new note")
        << QByteArray(R"([{"insert":"Undefined"},{"insert":"\n","attributes":{"header":1}}])")
        << QByteArray(R"([{"insert":"Undefined"},{"insert":"\n","attributes":{"header":1}}])");
    QTest::addRow("empty list gets its line break") << QByteArray("[]") << QByteArray(R"([{"insert":"\n"}])");
    QTest::addRow("missing final line break")
        << QByteArray(R"([{"insert":"a","attributes":{"bold":true}}])")
        << QByteArray(R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n"}])");
    QTest::addRow("runs of equal format merge")
        << QByteArray(R"([{"insert":"a"},{"insert":"b"},{"insert":""},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"abc\n"}])");
    // A line's attributes belong to the line break that ends it: "one" ends inside the first
    // insert and has none, "two" gets the list and indent, and the empty line after it is centred.
    QTest::addRow("line attributes stay on the line break")
        << QByteArray(
               R"([{"insert":"one\ntwo"},{"insert":"\n","attributes":{"list":"checked","indent":2}},{"insert":"\n","attributes":{"align":"center"}}])")
        << QByteArray(
               R"([{"insert":"one\ntwo"},{"insert":"\n","attributes":{"indent":2,"list":"checked"}},{"insert":"\n","attributes":{"align":"center"}}])");
    QTest::addRow("unknown attributes and embeds")
        << QByteArray(
               R"([{"insert":"x","attributes":{"font":"serif","size":{"a":[1,2]}}},{"insert":{"video":"v.mp4"},"attributes":{"w":1}},{"insert":{"formula":{"tex":"x"}}},{"insert":"\n","attributes":{"x-line":null}}])")
        << QByteArray(
               R"([{"insert":"x","attributes":{"font":"serif","size":{"a":[1,2]}}},{"insert":{"video":"v.mp4"},"attributes":{"w":1}},{"insert":{"formula":{"tex":"x"}}},{"insert":"\n","attributes":{"x-line":null}}])");
    QTest::addRow("embed operations kept verbatim")
        << QByteArray(
               R"([{"insert":{"image":"https://a/b.png"},"attributes":{"width":120.5,"height":80},"extra":7},{"insert":"\n"}])")
        << QByteArray(
               R"([{"insert":{"image":"https://a/b.png"},"attributes":{"width":120.5,"height":80},"extra":7},{"insert":"\n"}])");
    // A retain, a bare string and an embed with two keys are no content, yet they hold their
    // places: "ab" and "c\n" are not merged across the string, and no line break is added after
    // the last element, as the text already ends in one.
    QTest::addRow("elements that are no insert stay in place")
        << QByteArray(R"([{"retain":3},{"insert":"ab"},"stray",{"insert":"c\n"},{"insert":{"a":1,"b":2}}])")
        << QByteArray(R"([{"retain":3},{"insert":"ab"},"stray",{"insert":"c\n"},{"insert":{"a":1,"b":2}}])");
    // QTextDocument parts paragraphs at U+2029 and uses U+FFFC for inline objects, so as typed
    // characters these must come back as they were and not as extra lines or embeds.
    QTest::addRow("characters the text layer splits lines at")
        << QByteArray(R"([{"insert":"a\rb\r\nc\u2029d\ufffce\ufdd0\n"}])")
        << QByteArray(R"([{"insert":"a\rb\r\nc\u2029d\ufffce\ufdd0\n"}])");
    QTest::addRow("Korean, emoji and empty lines")
        << QByteArray(
               R"([{"insert":"회의 😀👩‍💻\n\n\n"},{"insert":"𝒜","attributes":{"italic":true}},{"insert":"\n"}])")
        << QByteArray(
               R"([{"insert":"회의 😀👩‍💻\n\n\n"},{"insert":"𝒜","attributes":{"italic":true}},{"insert":"\n"}])");
}

void RichTextControllerTest::readsBackWhatItLoaded()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    // Checked twice: against the row's expected list, and against normalized() of the stored one,
    // so the two have to agree.
    const NoteDocument read = roundTrip(parsed(stored));
    QCOMPARE(hl::test::printed(read), hl::test::printed(parsed(expected)));
    QCOMPARE(read, hl::document::normalized(parsed(stored)));
}

// Loads 1500 random notes into one controller, so leftovers of the note before would show as a
// difference. The seed in the message is enough to find the failing note again.
void RichTextControllerTest::randomDocumentsSurviveLoading()
{
    RichTextController controller;
    for (unsigned seed = 0; seed < 1500; ++seed) {
        hl::test::RandomDelta random(seed);
        const NoteDocument stored = hl::document::readDocument(random.document()).document;
        controller.setDocument(stored);
        const NoteDocument expected = hl::document::normalized(stored);
        const NoteDocument read = controller.document();
        QVERIFY2(read == expected, qPrintable(QStringLiteral("seed %1\nstored   %2\nexpected %3\nread     %4")
                                                  .arg(seed)
                                                  .arg(hl::test::printed(stored), hl::test::printed(expected),
                                                       hl::test::printed(read))));
        QCOMPARE(controller.plainText(), expected.plainText());
        QCOMPARE(controller.length(), expected.length());
    }
}

// Runs 25 random edits on a random note for 200 seeds. The expected effect of a step is worked out
// from the text before it, the edit is applied, and then the document, the plain text and a fresh
// load must all agree. The log collects the calls so far, so a failure can be repeated by hand.
void RichTextControllerTest::randomEditsKeepDocumentAndTextInStep()
{
    for (unsigned seed = 0; seed < 200; ++seed) {
        hl::test::RandomDelta random(seed);
        RichTextController controller;
        controller.setDocument(hl::document::readDocument(random.document()).document);
        QString log;
        for (int step = 0; step < 25; ++step) {
            const QString before = controller.plainText();
            const int length = controller.length();
            const int index = random.number(0, length - 1);
            // Keeps index + count at or below length - 1, so a range can end just before the final
            // line break but not cover it. With length 4 and index 1, at most positions 1 and 2
            // are replaced and the break at 3 stays.
            const int count = random.number(0, std::min(5, length - 1 - index));
            QString expectedText = before;
            // Positions that must carry the given attribute key after the step.
            QList<std::pair<int, QString>> formatted;
            switch (random.number(0, 6)) {
            case 0:
            case 1: {
                const QString text = random.text(4);
                log += QStringLiteral("replaceText(%1,%2,%3) ").arg(index).arg(count).arg(text);
                controller.replaceText(index, count, text, index + int(text.size()));
                expectedText = before.left(index) + text + before.mid(index + count);
                break;
            }
            case 2: {
                const QJsonObject embed = random.embed();
                log += QStringLiteral("replaceEmbed(%1,%2) ").arg(index).arg(count);
                controller.replaceEmbed(
                    index, count, hl::document::Embed(embed.constBegin().key(), embed.constBegin().value()),
                    {}, index + 1);
                // An embed of whatever kind takes one position, shown as U+FFFC in the plain text.
                expectedText = before.left(index) + QChar(0xFFFC) + before.mid(index + count);
                break;
            }
            case 3: {
                log += QStringLiteral("bold(%1,%2) ").arg(index).arg(count);
                controller.formatText(index, count, QStringLiteral("bold"), true);
                // Inline formats pass over line breaks, so no bold is expected there.
                for (int i = index; i < index + count; ++i) {
                    if (before.at(i) != u'\n')
                        formatted.append({i, QStringLiteral("bold")});
                }
                break;
            }
            case 4: {
                log += QStringLiteral("header(%1,%2) ").arg(index).arg(count);
                controller.formatText(index, count, QStringLiteral("header"), 2);
                // A line format lands on the break that ends a touched line. The search starts at
                // the last position covered, not the one after: in "ab\ncd\n" with index 1 and
                // count 2 it starts at the break 2 and finds it, so "cd" is left alone. A count of
                // 0 searches from index itself. When the range spans several lines, the break of
                // the last one is recorded.
                const int end = int(before.indexOf(u'\n', index + std::max(0, count - 1)));
                formatted.append({end, QStringLiteral("header")});
                break;
            }
            case 5:
                log += QStringLiteral("undo ");
                controller.undo();
                // clear() makes the string null, which tells the check below that the text after
                // an undo is not predicted. The texts built by the edits above hold at least the
                // final line break and are not null.
                expectedText.clear();
                break;
            default:
                log += QStringLiteral("redo ");
                controller.redo();
                expectedText.clear();
                break;
            }
            const NoteDocument document = controller.document();
            const QString context =
                QStringLiteral("seed %1 after %2\n%3").arg(seed).arg(log, hl::test::printed(document));
            QVERIFY2(document == hl::document::normalized(document), qPrintable(context));
            // The lines kept from earlier reads are the lines as they are now.
            const NoteDocument fromScratch = readFromScratch(controller);
            QVERIFY2(document == fromScratch,
                     qPrintable(context + QStringLiteral("\nfrom scratch ") + hl::test::printed(fromScratch)));
            QVERIFY2(document.plainText() == controller.plainText(), qPrintable(context));
            QVERIFY2(document.length() == controller.length(), qPrintable(context));
            if (!expectedText.isNull())
                QVERIFY2(controller.plainText() == expectedText, qPrintable(context));
            const QList<QJsonObject> attributes = hl::test::attributesByPosition(document);
            for (const auto &[position, key] : formatted)
                QVERIFY2(attributes.at(position).contains(key), qPrintable(context));
            // The document read back must also load into a new controller without loss, so an edit
            // cannot leave something a saved note would drop.
            QVERIFY2(roundTrip(document) == document, qPrintable(context));
        }
    }
}

void RichTextControllerTest::linesRunLeftToRightUnlessTheySayOtherwise()
{
    RichTextController controller;
    controller.setDocument(parsed(
        R"([{"insert":"שלום abc\nabc"},{"insert":"\n","attributes":{"direction":"rtl"}},{"insert":"회의\n"}])"));
    // The first line opens with Hebrew letters but has no direction attribute, so it must stay
    // left to right instead of taking its direction from its text.
    QTextBlock block = controller.textDocument()->begin();
    QCOMPARE(block.textDirection(), Qt::LeftToRight);
    block = block.next();
    QCOMPARE(block.textDirection(), Qt::RightToLeft);
    // A new line typed after it keeps the direction.
    controller.insertLineBreak(controller.length() - 5, 0);
    // The note's lines take 9, 4 and 3 positions, 16 in all, so the break went in at 11, between
    // "ab" and "c" of the right-to-left line. The half after the break must have the direction
    // too, and the Korean line below must not take it on.
    QCOMPARE(block.next().textDirection(), Qt::RightToLeft);
    QCOMPARE(controller.textDocument()->lastBlock().textDirection(), Qt::LeftToRight);
}

void RichTextControllerTest::plainTextCountsEmbedsAsOnePosition()
{
    RichTextController controller;
    controller.setDocument(parsed(
        R"([{"insert":"가"},{"insert":{"noteLink":"Plan"}},{"insert":"😀"},{"insert":{"image":"https://x/y.png"}},{"insert":"\n"}])"));
    // Positions run 가 0, link 1, emoji 2 and 3, picture 4, line break 5, which gives the length 6:
    // the emoji is a surrogate pair and takes two.
    QCOMPARE(controller.plainText(), QStringLiteral("가\uFFFC😀\uFFFC\n"));
    QCOMPARE(controller.length(), 6);
    controller.replaceText(4, 1, QStringLiteral("b"), 5);
    QCOMPARE(hl::test::printed(controller.document()),
             canonical(R"([{"insert":"가"},{"insert":{"noteLink":"Plan"}},{"insert":"😀b\n"}])"));
    QCOMPARE(controller.extentOffset(), 5);
}

void RichTextControllerTest::formatsLinesAndRuns_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray three = R"([{"insert":"ab\ncd\nef\n"}])";
    // In "ab\ncd\nef\n" the breaks sit at 2, 5 and 8. A range of 1 to 7 therefore touches three
    // lines, 0 to 3 stops where "cd" begins and formats the first line alone, and 1 to 4 covers
    // "b", a break and "c".
    QTest::addRow("header on three lines")
        << 1 << 7 << QStringLiteral("header") << QJsonValue(2)
        << QByteArray(
               R"([{"insert":"ab"},{"insert":"\n","attributes":{"header":2}},{"insert":"cd"},{"insert":"\n","attributes":{"header":2}},{"insert":"ef"},{"insert":"\n","attributes":{"header":2}}])");
    QTest::addRow("selection ending at a line start leaves that line")
        << 0 << 3 << QStringLiteral("align") << QJsonValue(QStringLiteral("left"))
        << QByteArray(
               R"([{"insert":"ab"},{"insert":"\n","attributes":{"align":"left"}},{"insert":"cd\nef\n"}])");
    QTest::addRow("bold across lines skips the line breaks")
        << 1 << 4 << QStringLiteral("bold") << QJsonValue(true)
        << QByteArray(
               R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"},{"insert":"c","attributes":{"bold":true}},{"insert":"d\nef\n"}])");
    QTest::addRow("colour")
        << 3 << 5 << QStringLiteral("color") << QJsonValue(QStringLiteral("#f44336"))
        << QByteArray(
               R"([{"insert":"ab\n"},{"insert":"cd","attributes":{"color":"#f44336"}},{"insert":"\nef\n"}])");
}

void RichTextControllerTest::formatsLinesAndRuns()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, expected);
    RichTextController controller;
    controller.setDocument(parsed(R"([{"insert":"ab\ncd\nef\n"}])"));
    controller.updateSelection(start, end);
    controller.formatSelection(key, value);
    QCOMPARE(hl::test::printed(controller.document()), hl::test::printed(parsed(expected)));
    // The selection is still the one set above, so a null value takes the attribute away again
    // from the same range; runs split by the format have to merge back into the single insert.
    controller.formatSelection(key, QJsonValue::Null);
    QCOMPARE(hl::test::printed(controller.document()), canonical(R"([{"insert":"ab\ncd\nef\n"}])"));
}

void RichTextControllerTest::selectionStyleIsWhatTheWholeSelectionShares_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("extent");
    QTest::addColumn<QByteArray>("style");

    // "ab" bold+italic, "cd" bold, line h1; "ef" plain, line h1 centred.
    QTest::addRow("caret after bold italic")
        << 1 << 1 << QByteArray(R"({"bold":true,"italic":true,"header":1})");
    // Letters 0 and 1 are bold italic and 2 and 3 bold, so italic drops out of what they share;
    // the line's header joins the inline keys in the one result.
    QTest::addRow("over both runs") << 0 << 4 << QByteArray(R"({"bold":true,"header":1})");
    QTest::addRow("backwards") << 4 << 0 << QByteArray(R"({"bold":true,"header":1})");
    // Takes in the plain "e" and "f", so bold goes too; both lines are headers but one is centred,
    // which leaves the header.
    QTest::addRow("over both lines") << 1 << 7 << QByteArray(R"({"header":1})");
    QTest::addRow("second line") << 5 << 7 << QByteArray(R"({"header":1,"align":"center"})");
}

void RichTextControllerTest::selectionStyleIsWhatTheWholeSelectionShares()
{
    QFETCH(int, base);
    QFETCH(int, extent);
    QFETCH(QByteArray, style);
    RichTextController controller;
    controller.setDocument(parsed(
        R"([{"insert":"ab","attributes":{"bold":true,"italic":true}},{"insert":"cd","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}},{"insert":"ef"},{"insert":"\n","attributes":{"header":1,"align":"center"}}])"));
    controller.updateSelection(base, extent);
    QCOMPARE(controller.selectionStyle(), QJsonDocument::fromJson(style).object());
}

void RichTextControllerTest::indentsAndOutdentsSelectedLines()
{
    RichTextController controller;
    controller.setDocument(
        parsed(R"([{"insert":"a\nb\n"},{"insert":"c"},{"insert":"\n","attributes":{"indent":8}}])"));
    controller.updateSelection(0, 5);
    // 8 is the highest indent: the third line keeps it while the others go from none to 1.
    controller.indentSelection(1);
    QCOMPARE(
        hl::test::printed(controller.document()),
        canonical(
            R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":1}},{"insert":"b"},{"insert":"\n","attributes":{"indent":1}},{"insert":"c"},{"insert":"\n","attributes":{"indent":8}}])"));
    // Two steps out take the third line from 8 to 6. The other lines reach 0 after the first,
    // where the attribute disappears, and the second leaves them there.
    controller.indentSelection(-1);
    controller.indentSelection(-1);
    QCOMPARE(hl::test::printed(controller.document()),
             canonical(R"([{"insert":"a\nb\nc"},{"insert":"\n","attributes":{"indent":6}}])"));
}

void RichTextControllerTest::undoesAndRedoes()
{
    RichTextController controller;
    controller.setDocument(parsed(R"([{"insert":"abc\n"}])"));
    QVERIFY(!controller.canUndo());
    controller.replaceText(1, 1, QStringLiteral("X"), 2);
    controller.formatText(0, 3, QStringLiteral("italic"), true);
    QCOMPARE(hl::test::printed(controller.document()),
             canonical(R"([{"insert":"aXc","attributes":{"italic":true}},{"insert":"\n"}])"));
    // The two calls made two steps, so the first undo takes back the italics and leaves the X.
    controller.undo();
    QCOMPARE(hl::test::printed(controller.document()), canonical(R"([{"insert":"aXc\n"}])"));
    controller.undo();
    QCOMPARE(hl::test::printed(controller.document()), canonical(R"([{"insert":"abc\n"}])"));
    QVERIFY(controller.canRedo());
    controller.redo();
    QCOMPARE(hl::test::printed(controller.document()), canonical(R"([{"insert":"aXc\n"}])"));
}

void RichTextControllerTest::signalsChanges()
{
    RichTextController controller;
    QSignalSpy changed(&controller, &RichTextController::changed);
    QSignalSpy selection(&controller, &RichTextController::selectionChanged);
    controller.setDocument(parsed(R"([{"insert":"abc\n"}])"));
    QVERIFY(!changed.isEmpty());
    // Loading has already emitted changed, so the spy is emptied before the selection moves; a
    // selection alone must not count as a change of the document.
    changed.clear();
    controller.updateSelection(0, 2);
    QVERIFY(changed.isEmpty());
    QVERIFY(!selection.isEmpty());
    controller.formatSelection(QStringLiteral("underline"), true);
    QVERIFY(!changed.isEmpty());
}

HL_REGISTER_TEST(RichTextControllerTest);

#include "tst_rich_text_controller.moc"
