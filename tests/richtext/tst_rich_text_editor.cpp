/*
 * Drives the rich text editor through key clicks, mouse, input method and drag events and the
 * clipboard, then reads back what reached the stored document. A test builds an EditorFixture from
 * a JSON note, stops if its editor was not exposed, sends the input and, where content matters,
 * compares fixture.printedDocument() with the canonical form of the expected note. Some tests also
 * compare geometry or text formats with a second editor or controller that loaded the expected
 * note, since a note edited into a state has to look like one opened in it.
 */
#include "editor_fixture.h"
#include "support/test_registry.h"
#include "ui/richtext/embed_builder_sets.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using hl::test::EditorFixture;

class RichTextEditorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void spaceShortcuts_data();
    void spaceShortcuts();
    void tabIndentsAndShiftTabOutdents_data();
    void tabIndentsAndShiftTabOutdents();
    void tickingAChecklistLine();
    void tickedLinesAreGreyAndStruckThrough();
    void readOnlyKeepsTheCaretAndChangesNothing();
    void typedTextReachesTheDocument();
    void elementsThatAreNoInsertMoveWithTheTyping();
    void shortcutKeysToggleInlineFormats();
    void typingAfterAnImageTakesNoSize();
    void aNewDocumentInAShownEditorMakesRoomForItsImages();
    void aPictureLeavesTheGapOfATextLineBelowIt_data();
    void aPictureLeavesTheGapOfATextLineBelowIt();
    void resizingAnImageRewritesTheFirstWithItsSource_data();
    void resizingAnImageRewritesTheFirstWithItsSource();
    void linkTapsReachTheHost_data();
    void linkTapsReachTheHost();
    void enterEndsAHeadingAtItsEnd_data();
    void enterEndsAHeadingAtItsEnd();
    void listsEndByKeyboard_data();
    void listsEndByKeyboard();
    void droppedFilesGoToTheHost();
    void droppedFilesLandWhereTheyAreDropped();
    void pastedRichTextArrivesAsText();
};

void RichTextEditorTest::spaceShortcuts_data()
{
    // A row loads content, puts the caret at its offset, types before, then a space, then after.
    // The space is what fires a shortcut, so it is left out of the columns.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray empty = R"([{"insert":"\n"}])";
    // Makes a note of one empty line with the given attributes, the state left once a trigger such
    // as "#" and the space after it have been taken out of the text.
    const auto line = [](const char *attributes) -> QByteArray {
        return QByteArray(R"([{"insert":"\n","attributes":)") + attributes + "}]";
    };
    QTest::addRow("# header 1") << empty << 0 << "#"
                                << "" << line(R"({"header":1})");
    QTest::addRow("## header 2") << empty << 0 << "##"
                                 << "" << line(R"({"header":2})");
    QTest::addRow("### header 3") << empty << 0 << "###"
                                  << "" << line(R"({"header":3})");
    QTest::addRow("#### header 4") << empty << 0 << "####"
                                   << "" << line(R"({"header":4})");
    QTest::addRow("##### header 5") << empty << 0 << "#####"
                                    << "" << line(R"({"header":5})");
    // Header shortcuts stop at five signs; six stay in the text together with the space.
    QTest::addRow("###### is no shortcut") << empty << 0 << "######"
                                           << "" << QByteArray(R"([{"insert":"###### \n"}])");
    QTest::addRow("- bullet") << empty << 0 << "-"
                              << "" << line(R"({"list":"bullet"})");
    QTest::addRow("> quote") << empty << 0 << ">"
                             << "" << line(R"({"blockquote":true})");
    QTest::addRow("[] checklist") << empty << 0 << "[]"
                                  << "" << line(R"({"list":"unchecked"})");
    QTest::addRow("``` code") << empty << 0 << "```"
                              << "" << line(R"({"code-block":true})");
    QTest::addRow("1. ordered") << empty << 0 << "1."
                                << "" << line(R"({"list":"ordered"})");
    QTest::addRow("* lone star is a bullet") << empty << 0 << "*"
                                             << "" << line(R"({"list":"bullet"})");
    // Two stars act on the typing and not on the line: they vanish, the line stays plain and the
    // letters that follow are bold.
    QTest::addRow("** makes the next typing bold")
        << empty << 0 << "**"
        << "ab" << QByteArray(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n"}])");
    QTest::addRow("a# types a space") << empty << 0 << "a#"
                                      << "" << QByteArray(R"([{"insert":"a# \n"}])");
    // The caret stands between "#" and "abc" of one run. The trigger is not the whole run, so the
    // space goes in between and the line stays plain.
    QTest::addRow("trigger running on past the caret") << QByteArray(R"([{"insert":"#abc\n"}])") << 1 << ""
                                                       << "" << QByteArray(R"([{"insert":"# abc\n"}])");
    // The second line starts at 6, after the five letters and the break of "title"; the header
    // must land on its own break and leave the first line plain.
    QTest::addRow("second line")
        << QByteArray(R"([{"insert":"title\n\n"}])") << 6 << "#"
        << "x" << QByteArray(R"([{"insert":"title\nx"},{"insert":"\n","attributes":{"header":1}}])");
    // Here the star is a run of its own, followed by a bold letter. The space is swallowed and
    // switches italic on, so the "y" typed next is bold like its neighbour and italic too, and the
    // star stays in the text.
    QTest::addRow("star run then other text: italic, no space")
        << QByteArray(R"([{"insert":"*"},{"insert":"x","attributes":{"bold":true}},{"insert":"\n"}])") << 2
        << ""
        << "y"
        << QByteArray(
               R"([{"insert":"*"},{"insert":"x","attributes":{"bold":true}},{"insert":"y","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])");
    // The same note with the caret directly behind the star: now it makes a bullet and is removed,
    // and the bold "x" after it, being a separate run, does not prevent that.
    QTest::addRow("star run with the caret after it as more text")
        << QByteArray(R"([{"insert":"*"},{"insert":"x","attributes":{"bold":true}},{"insert":"\n"}])") << 1
        << ""
        << ""
        << QByteArray(
               R"([{"insert":"x","attributes":{"bold":true}},{"insert":"\n","attributes":{"list":"bullet"}}])");
    QTest::addRow("star typed after text is typed") << empty << 0 << "a*"
                                                    << "" << QByteArray(R"([{"insert":"a* \n"}])");
    // With the caret behind the bold "b" at 2, the "#" run is not the one before the caret, so
    // nothing is triggered and the space takes over bold.
    QTest::addRow("header trigger with text before the caret in its run")
        << QByteArray(R"([{"insert":"#"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}])") << 2
        << ""
        << "" << QByteArray(R"([{"insert":"#"},{"insert":"b ","attributes":{"bold":true}},{"insert":"\n"}])");
}

void RichTextEditorTest::spaceShortcuts()
{
    QFETCH(QByteArray, content);
    QFETCH(int, caret);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QByteArray, expected);
    EditorFixture fixture(content);
    QVERIFY(fixture.exposed);
    fixture.placeCaret(caret);
    QTest::keyClicks(fixture.editor, before);
    QTest::keyClick(fixture.editor, Qt::Key_Space);
    QTest::keyClicks(fixture.editor, after);
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(expected));
}

void RichTextEditorTest::tabIndentsAndShiftTabOutdents_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QByteArray>("expected");

    const int tab = Qt::Key_Tab;
    const int backtab = Qt::Key_Backtab;
    QTest::addRow("tab")
        << false << QList<int>{tab}
        << QByteArray(
               R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":1}},{"insert":"b"},{"insert":"\n","attributes":{"indent":1}},{"insert":"c\n"}])");
    QTest::addRow("tab tab shift+tab")
        << false << QList<int>{tab, tab, backtab}
        << QByteArray(
               R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":1}},{"insert":"b"},{"insert":"\n","attributes":{"indent":1}},{"insert":"c\n"}])");
    // The third press finds no indent left and must leave the lines without the attribute, not go
    // below 0.
    QTest::addRow("back to none") << false << QList<int>{tab, backtab, backtab}
                                  << QByteArray(R"([{"insert":"a\nb\nc\n"}])");
    QTest::addRow("read-only ignores tab")
        << true << QList<int>{tab} << QByteArray(R"([{"insert":"a\nb\nc\n"}])");
}

void RichTextEditorTest::tabIndentsAndShiftTabOutdents()
{
    QFETCH(bool, readOnly);
    QFETCH(QList<int>, keys);
    QFETCH(QByteArray, expected);
    EditorFixture fixture(R"([{"insert":"a\nb\nc\n"}])");
    QVERIFY(fixture.exposed);
    fixture.controller.setReadOnly(readOnly);
    // Positions 0 to 3 reach from "a" to the break that ends "b", so two lines are indented and
    // "c" at 4 stays out.
    fixture.controller.updateSelection(0, 3);
    // Qt reports Shift+Tab as Key_Backtab with Shift still held, so the modifier is sent along.
    for (int key : keys)
        QTest::keyClick(fixture.editor, Qt::Key(key),
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(expected));
    // Tab would normally move the focus to another widget; the editor has to keep it, in the
    // read-only row as well.
    QVERIFY(fixture.editor->hasFocus());
}

void RichTextEditorTest::tickingAChecklistLine()
{
    EditorFixture fixture(
        R"([{"insert":"Buy milk"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"done\n"}])");
    QVERIFY(fixture.exposed);
    const QRectF box = fixture.editor->checkboxRect(0);
    QVERIFY(!box.isEmpty());
    // "Buy milk" and its break take 0 to 8, so 9 is the start of the plain line, which has no box
    // and answers with an empty rectangle.
    QVERIFY(fixture.editor->checkboxRect(9).isEmpty());
    QTest::mouseClick(fixture.editor->viewport(), Qt::LeftButton, {}, box.center().toPoint());
    QCOMPARE(
        fixture.printedDocument(),
        EditorFixture::canonical(
            R"([{"insert":"Buy milk"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"done\n"}])"));
    QTest::mouseClick(fixture.editor->viewport(), Qt::LeftButton, {}, box.center().toPoint());
    QCOMPARE(
        fixture.printedDocument(),
        EditorFixture::canonical(
            R"([{"insert":"Buy milk"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"done\n"}])"));
    fixture.controller.setReadOnly(true);
    QTest::mouseClick(fixture.editor->viewport(), Qt::LeftButton, {}, box.center().toPoint());
    // Searches for "unchecked" because "checked" is also part of that word and would be found in
    // both states.
    QVERIFY(fixture.printedDocument().contains(QStringLiteral("unchecked")));
}

void RichTextEditorTest::tickedLinesAreGreyAndStruckThrough()
{
    EditorFixture fixture(
        R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n","attributes":{"list":"unchecked"}}])");
    QVERIFY(fixture.exposed);
    // Reads the format afresh for each check. A cursor at 1 reports the character before it, the
    // "a".
    const auto charFormat = [&] {
        QTextCursor cursor(fixture.controller.textDocument());
        cursor.setPosition(1);
        return cursor.charFormat();
    };
    QVERIFY(!charFormat().fontStrikeOut());
    QCOMPARE(charFormat().foreground().color(), QColor(Qt::black));
    QTest::mouseClick(fixture.editor->viewport(), Qt::LeftButton, {},
                      fixture.editor->checkboxRect(0).center().toPoint());
    QVERIFY(charFormat().fontStrikeOut());
    QCOMPARE(charFormat().foreground().color(), QColor(Qt::gray));
    // The ticked look is laid over the text's own formats and must not replace them: the letter is
    // still bold.
    QCOMPARE(charFormat().fontWeight(), int(QFont::Bold));
}

void RichTextEditorTest::readOnlyKeepsTheCaretAndChangesNothing()
{
    EditorFixture fixture(R"([{"insert":"abc\n"}])");
    QVERIFY(fixture.exposed);
    fixture.controller.setReadOnly(true);
    fixture.placeCaret(1);
    // Letters, a space, which could fire a shortcut, and Backspace must all leave the note as it
    // was.
    QTest::keyClicks(fixture.editor, QStringLiteral("xy "));
    QTest::keyClick(fixture.editor, Qt::Key_Backspace);
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(R"([{"insert":"abc\n"}])"));
    // Read-only must still allow selecting by keyboard: from the caret at 1, Shift+Right selects
    // one letter and ends at 2.
    QVERIFY(fixture.editor->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QTest::keyClick(fixture.editor, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(fixture.controller.selectionEnd(), 2);
    QCOMPARE(fixture.editor->viewport()->cursor().shape(), Qt::IBeamCursor);
}

void RichTextEditorTest::elementsThatAreNoInsertMoveWithTheTyping()
{
    // The editor lays the note out after it is loaded; that is no edit, and the element stays put.
    EditorFixture fixture(R"([{"insert":"ab"},{"retain":3},{"insert":"cd\n"},"stray",{"insert":"ef\n"}])");
    QVERIFY(fixture.exposed);
    QCOMPARE(fixture.printedDocument(),
             EditorFixture::canonical(R"([{"insert":"ab"},{"retain":3},{"insert":"cd\n"},"stray",{"insert":"ef\n"}])"));
    // The retain and the string take no text position. Typing "xy" at 1 gives "axyb" at 0 to 3 and
    // "cd" at 4 and 5, so 6 lies behind "d", which Backspace removes; the retain stays between "b"
    // and "c".
    fixture.placeCaret(1);
    QTest::keyClicks(fixture.editor, QStringLiteral("xy"));
    fixture.placeCaret(6);
    QTest::keyClick(fixture.editor, Qt::Key_Backspace);
    QCOMPARE(fixture.printedDocument(),
             EditorFixture::canonical(R"([{"insert":"axyb"},{"retain":3},{"insert":"c\n"},"stray",{"insert":"ef\n"}])"));
}

void RichTextEditorTest::typedTextReachesTheDocument()
{
    EditorFixture fixture(
        R"([{"insert":"제목"},{"insert":"\n","attributes":{"header":1}},{"insert":{"noteLink":"Plan"}},{"insert":"\n"}])");
    QVERIFY(fixture.exposed);
    // Position 2 is the end of the two-syllable title, so Return opens a body line instead of a
    // second heading.
    fixture.placeCaret(2);
    QTest::keyClick(fixture.editor, Qt::Key_Return);
    // Korean arrives from the input method as committed text.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("안녕 😀"));
    QApplication::sendEvent(fixture.editor, &composed);
    fixture.placeCaret(fixture.controller.length() - 1);
    QTest::keyClicks(fixture.editor, QStringLiteral("z"));
    QCOMPARE(
        fixture.printedDocument(),
        EditorFixture::canonical(
            R"([{"insert":"제목"},{"insert":"\n","attributes":{"header":1}},{"insert":"안녕 😀\n"},{"insert":{"noteLink":"Plan"}},{"insert":"z\n"}])"));
    // The text kept by the controller and the text of the document it builds must not drift apart,
    // also with the emoji counting as two positions.
    QCOMPARE(fixture.controller.plainText(), fixture.controller.document().plainText());
}

void RichTextEditorTest::shortcutKeysToggleInlineFormats()
{
    EditorFixture fixture(R"([{"insert":"ab"},{"insert":"cd","attributes":{"bold":true}},{"insert":"\n"}])");
    QVERIFY(fixture.exposed);
    // Half of the selection is bold, so the first Ctrl+B makes the whole of it bold and joins the
    // two runs. The second press finds bold everywhere in the selection and switches it off.
    fixture.controller.updateSelection(0, 4);
    QTest::keyClick(fixture.editor, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(fixture.printedDocument(),
             EditorFixture::canonical(R"([{"insert":"abcd","attributes":{"bold":true}},{"insert":"\n"}])"));
    QTest::keyClick(fixture.editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(fixture.editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fixture.printedDocument(),
             EditorFixture::canonical(R"([{"insert":"abcd","attributes":{"strike":true}},{"insert":"\n"}])"));
}

void RichTextEditorTest::typingAfterAnImageTakesNoSize()
{
    EditorFixture fixture(
        R"([{"insert":{"image":"https://img.test/a.png"},"attributes":{"width":120,"height":90}},{"insert":"\n"}])");
    QVERIFY(fixture.exposed);
    fixture.placeCaret(1);
    // The caret stands behind the picture, whose width and height are attributes like those of
    // text. They must not count as the style here, or typed letters would take them over.
    QCOMPARE(fixture.controller.selectionStyle(), QJsonObject());
    // With nothing selected, the shortcut sets the format of the letters to come.
    QTest::keyClick(fixture.editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(fixture.editor, QStringLiteral("x"));
    const QByteArray expected =
        R"([{"insert":{"image":"https://img.test/a.png"},"attributes":{"width":120,"height":90}},{"insert":"x","attributes":{"bold":true}},{"insert":"\n"}])";
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(expected));
}

// A save loads the stored note back into the editor on screen: its pictures take the room they
// take when the note is opened.
void RichTextEditorTest::aNewDocumentInAShownEditorMakesRoomForItsImages()
{
    // The title and its break take 0 to 5 and "bo" 6 and 7, so the picture is at 8.
    const QByteArray withImage =
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"bo"},
            {"insert":{"image":"https://example.invalid/a.png"}},{"insert":"dy\n"}])";
    EditorFixture opened(withImage);
    QVERIFY(opened.exposed);
    EditorFixture shown(
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"body\n"}])");
    QVERIFY(shown.exposed);

    // The editor is already laid out with the short body line when the picture arrives. Its box
    // has to match the one in an editor opened with the note, and to begin at or below the bottom
    // of the title's block.
    shown.controller.setDocument(EditorFixture::parsed(withImage));
    const QRectF box = shown.editor->embedRect(8);
    QCOMPARE(box, opened.editor->embedRect(8));
    const QTextBlock title = shown.controller.textDocument()->firstBlock();
    QVERIFY(box.top() >= shown.editor->document()->documentLayout()->blockBoundingRect(title).bottom());
}

void RichTextEditorTest::aPictureLeavesTheGapOfATextLineBelowIt_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("a picture on its own line")
        << QByteArray(R"([{"insert":"A paragraph\n"},{"insert":{"image":"https://example.invalid/a.png"}},)"
                      R"({"insert":"\nNext\n"}])");
    QTest::addRow("a picture after a paragraph's text")
        << QByteArray(R"([{"insert":"A paragraph"},{"insert":{"image":"https://example.invalid/a.png"}},)"
                      R"({"insert":"\nNext\n"}])");
}

// The room below a line is that of the text on it: a picture does not stretch it to a share of its
// own height, which left a band of a third of the picture between it and the next paragraph.
void RichTextEditorTest::aPictureLeavesTheGapOfATextLineBelowIt()
{
    QFETCH(QByteArray, content);
    EditorFixture fixture(R"([{"insert":"One\nTwo\n"}])");
    QVERIFY(fixture.exposed);
    QAbstractTextDocumentLayout *layout = fixture.editor->document()->documentLayout();
    const QTextBlock one = fixture.controller.textDocument()->firstBlock();
    const qreal textGap = layout->blockBoundingRect(one.next()).top() - layout->blockBoundingRect(one).top() -
                          one.layout()->lineAt(0).height();

    fixture.controller.setDocument(EditorFixture::parsed(content));
    layout = fixture.editor->document()->documentLayout();
    QTextBlock next = fixture.controller.textDocument()->firstBlock();
    // Finds the paragraph by its text, as the picture has a line of its own in one row and shares
    // the first in the other; the block before "Next" holds it in both.
    while (next.isValid() && next.text() != u"Next")
        next = next.next();
    QVERIFY(next.isValid());
    const QTextBlock picture = next.previous();
    // Takes the last layout line, since the picture may have wrapped below the paragraph's text.
    // Line positions count from the block, so the block's top is added below.
    const QTextLine last = picture.layout()->lineAt(picture.layout()->lineCount() - 1);
    const qreal pictureBottom = layout->blockBoundingRect(picture).top() + last.y() + last.height();
    const qreal gap = layout->blockBoundingRect(next).top() - pictureBottom;
    QVERIFY2(qAbs(gap - textGap) < 1,
             qPrintable(QStringLiteral("%1 below the picture, %2 below text").arg(gap).arg(textGap)));
    // A line at least 200 high shows that the picture, by default 200 high, really is on the
    // measured line; otherwise the gap would be that of plain text and prove nothing.
    QVERIFY(last.height() >= 200);
}

void RichTextEditorTest::resizingAnImageRewritesTheFirstWithItsSource_data()
{
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QSizeF>("size");

    // The drag is added to a box of 300 by 200, side by side and with 100 as the least: -400 gives
    // -100 and ends at 100, while 30 still makes the height 230.
    QTest::addRow("larger") << QPoint(50, 30) << QSizeF(350, 230);
    QTest::addRow("width clamped at 100, height follows") << QPoint(-400, 30) << QSizeF(100, 230);
    QTest::addRow("height clamped at 100") << QPoint(-20, -300) << QSizeF(280, 100);
}

void RichTextEditorTest::resizingAnImageRewritesTheFirstWithItsSource()
{
    QFETCH(QPoint, drag);
    QFETCH(QSizeF, size);
    EditorFixture fixture(
        R"([{"insert":{"noteLink":"Plan"}},{"insert":" see\n"},{"insert":{"image":"https://img.test/a.png"}},{"insert":"\n"},{"insert":{"image":"https://img.test/a.png"},"attributes":{"width":300,"height":200}},{"insert":"\n"}])");
    QVERIFY(fixture.exposed);
    QSignalSpy saves(fixture.editor, &hl::richtext::RichTextEditor::saveRequested);
    // The link is at 0, " see" and its break at 1 to 5, the two pictures at 6 and 8 with breaks
    // behind them. Both have the same source, and the second is the one dragged.
    const int second = 8;
    QVERIFY(fixture.editor->embedRect(7).isEmpty());
    const QRectF box = fixture.editor->embedRect(second);
    QCOMPARE(box.size(), QSizeF(300, 200));
    fixture.editor->verticalScrollBar()->setValue(0);
    // A point 8 pixels inside the lower right corner is where the resize handle takes hold.
    const QPoint handle = (box.bottomRight() - QPointF(8, 8)).toPoint();
    QWidget *viewport = fixture.editor->viewport();
    QTest::mouseMove(viewport, handle);
    QTest::mousePress(viewport, Qt::LeftButton, {}, handle);
    // Two moves show that the size is measured from the press: for a drag of 50 the width ends at
    // 300 + 50, not at 300 + 25 + 50.
    QTest::mouseMove(viewport, handle + drag / 2);
    QTest::mouseMove(viewport, handle + drag);
    QCOMPARE(fixture.editor->embedRect(second).size(), size);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, handle + drag);
    const QString width = QString::number(size.width());
    const QString height = QString::number(size.height());
    // The release writes the size to the first picture with that source, counted from the start of
    // the note, while the dragged one keeps its stored 300 by 200. A single save is asked for in
    // spite of the several moves, and the caret ends at the rewritten picture at 6.
    const QByteArray expected =
        QByteArray(
            R"([{"insert":{"noteLink":"Plan"}},{"insert":" see\n"},{"insert":{"image":"https://img.test/a.png"},"attributes":{"width":)") +
        width.toUtf8() + R"(,"height":)" + height.toUtf8() +
        R"(}},{"insert":"\n"},{"insert":{"image":"https://img.test/a.png"},"attributes":{"width":300,"height":200}},{"insert":"\n"}])";
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(expected));
    QCOMPARE(saves.count(), 1);
    QCOMPARE(fixture.controller.selectionStart(), 6);
    QVERIFY(fixture.controller.isCollapsed());
}

void RichTextEditorTest::linkTapsReachTheHost_data()
{
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<QStringList>("taps");

    QTest::addRow("notes editor") << false
                                  << QStringList{QStringLiteral("note:Plan"),
                                                 QStringLiteral("pdf:paper.pdf")};
    QTest::addRow("merge viewer") << true << QStringList{};
}

void RichTextEditorTest::linkTapsReachTheHost()
{
    QFETCH(bool, viewer);
    QFETCH(QStringList, taps);
    EditorFixture fixture(
        R"([{"insert":"a "},{"insert":{"noteLink":"Plan"}},{"insert":" b "},{"insert":{"pdfLink":"paper.pdf"}},{"insert":"\n"}])",
        viewer ? hl::richtext::mergeViewBuilders() : hl::richtext::EmbedBuilders());
    QVERIFY(fixture.exposed);
    if (viewer)
        fixture.controller.setReadOnly(true);
    for (int position : {2, 6}) {
        const QRectF link = fixture.editor->embedRect(position);
        QVERIFY(!link.isEmpty());
        // The cursor shape follows the pointer, so the mouse is moved onto the link before the
        // shape is checked and the click sent.
        QTest::mouseMove(fixture.editor->viewport(), link.center().toPoint());
        QCOMPARE(fixture.editor->viewport()->cursor().shape(),
                 viewer ? Qt::IBeamCursor : Qt::PointingHandCursor);
        QTest::mouseClick(fixture.editor->viewport(), Qt::LeftButton, {}, link.center().toPoint());
    }
    // The taps arrive in the order of the clicks, with the kind in front of the target; in the
    // viewer the list stays empty.
    QCOMPARE(fixture.taps, taps);
}

void RichTextEditorTest::enterEndsAHeadingAtItsEnd_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray title = R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])";
    QTest::addRow("end of the title")
        << title << 5 << 5
        << QByteArray(
               R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"one\ntwo\n"}])");
    // Enter first replaces the selected "tle"; the caret is then at the end of the heading, and
    // the rule for that place applies.
    QTest::addRow("selection up to the end")
        << title << 2 << 5
        << QByteArray(
               R"([{"insert":"Ti"},{"insert":"\n","attributes":{"header":1}},{"insert":"one\ntwo\n"}])");
    // Enter at 2 splits "Title" into "Ti" and "tle". What is typed goes in front of "tle", so the
    // second Enter leaves "one" and then "twotle", and three headings result.
    QTest::addRow("inside a heading both halves stay headings")
        << title << 2 << 2
        << QByteArray(R"([{"insert":"Ti"},{"insert":"\n","attributes":{"header":1}},{"insert":"one"},
                         {"insert":"\n","attributes":{"header":1}},{"insert":"twotle"},
                         {"insert":"\n","attributes":{"header":1}}])");
    QTest::addRow("other line formats go on")
        << QByteArray(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":2,"align":"center"}}])")
        << 5 << 5
        << QByteArray(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":2,"align":"center"}},
                         {"insert":"one"},{"insert":"\n","attributes":{"align":"center"}},
                         {"insert":"two"},{"insert":"\n","attributes":{"align":"center"}}])");
    QTest::addRow("a list goes on")
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}}])") << 1 << 1
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},
                         {"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},
                         {"insert":"two"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    // Bold belongs to the letters and goes on, while the header belongs to the line and ends.
    QTest::addRow("bold typing goes on, the heading does not")
        << QByteArray(
               R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}}])")
        << 2 << 2
        << QByteArray(
               R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}},
                         {"insert":"one","attributes":{"bold":true}},{"insert":"\n"},
                         {"insert":"two","attributes":{"bold":true}},{"insert":"\n"}])");
    QTest::addRow("second heading of a note")
        << QByteArray(R"([{"insert":"Title\nPart"},{"insert":"\n","attributes":{"header":2}}])") << 10 << 10
        << QByteArray(R"([{"insert":"Title\nPart"},{"insert":"\n","attributes":{"header":2}},
                         {"insert":"one\ntwo\n"}])");
}

// Enter, typing, Enter, typing: the lines typed after a heading's end are body text, in the look a
// note loaded with them has.
void RichTextEditorTest::enterEndsAHeadingAtItsEnd()
{
    QFETCH(QByteArray, content);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QByteArray, expected);
    EditorFixture fixture(content);
    QVERIFY(fixture.exposed);
    fixture.controller.updateSelection(selectionStart, selectionEnd);
    QTest::keyClick(fixture.editor, Qt::Key_Return);
    QTest::keyClicks(fixture.editor, QStringLiteral("one"));
    // The Enter key of the number pad has a key code of its own and has to do the same as Return.
    QTest::keyClick(fixture.editor, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(fixture.editor, QStringLiteral("two"));
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(expected));

    hl::richtext::RichTextController loaded;
    loaded.setDocument(EditorFixture::parsed(expected));
    QTextDocument *typed = fixture.controller.textDocument();
    // Equal lengths come first, as the loop sets both cursors to the same positions.
    QCOMPARE(typed->characterCount(), loaded.textDocument()->characterCount());
    // Starts at 1 because a cursor reports the format of the character before it.
    for (int position = 1; position < typed->characterCount(); ++position) {
        QTextCursor a(typed);
        a.setPosition(position);
        QTextCursor b(loaded.textDocument());
        b.setPosition(position);
        QVERIFY2(a.charFormat().font() == b.charFormat().font(), qPrintable(QString::number(position)));
        QCOMPARE(a.blockFormat().topMargin(), b.blockFormat().topMargin());
    }
}

void RichTextEditorTest::listsEndByKeyboard_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");

    const int enter = Qt::Key_Return;
    const int backspace = Qt::Key_Backspace;
    const int backtab = Qt::Key_Backtab;
    // "a" and an empty item after it, the caret on the empty one.
    const auto emptyAfter = [](const char *item) -> QByteArray {
        // Both lines get the same attributes; "a" is 0 and its break 1, so the empty item starts
        // at 2.
        return QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":)") + item +
               R"(},{"insert":"\n","attributes":)" + item + "}]";
    };
    // Left without its closing bracket so that rows can add further lines; a row that adds none
    // puts "]" behind it.
    const QByteArray bulletA = R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}})";

    QTest::addRow("enter on an empty item ends the list")
        << emptyAfter(R"({"list":"bullet"})") << 2 << QList<int>{enter} << "b"
        << QByteArray(bulletA + R"(,{"insert":"b\n"}])");
    // The first Enter makes an empty item, the second finds it empty and ends the list, so no
    // blank line is left before "b".
    QTest::addRow("enter, enter after the last item")
        << QByteArray(bulletA + "]") << 1 << QList<int>{enter, enter} << "b"
        << QByteArray(bulletA + R"(,{"insert":"b\n"}])");
    QTest::addRow("an ordered list too")
        << emptyAfter(R"({"list":"ordered"})") << 2 << QList<int>{enter} << "b"
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b\n"}])");
    QTest::addRow("a checklist too")
        << emptyAfter(R"({"list":"unchecked"})") << 2 << QList<int>{enter} << ""
        << QByteArray(
               R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"\n"}])");
    // A nested item loses a level and not the list: the indent of 1 goes and the bullet stays.
    QTest::addRow("enter on an empty nested item steps out a level")
        << emptyAfter(R"({"list":"bullet","indent":1})") << 2 << QList<int>{enter} << "b"
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
                      R"({"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    QTest::addRow("enter on a written item goes on with the list")
        << QByteArray(bulletA + "]") << 1 << QList<int>{enter} << "b"
        << QByteArray(bulletA + R"(,{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    QTest::addRow("backspace on an empty item takes its bullet")
        << emptyAfter(R"({"list":"bullet"})") << 2 << QList<int>{backspace} << "b"
        << QByteArray(bulletA + R"(,{"insert":"b\n"}])");
    // The first Backspace takes the bullet and the second, on a line that is now plain, joins it
    // to "a", whose bullet the merged line keeps.
    QTest::addRow("backspace twice joins the line above")
        << emptyAfter(R"({"list":"bullet"})") << 2 << QList<int>{backspace, backspace} << "b"
        << QByteArray(R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    QTest::addRow("backspace at the start of a written item takes its bullet")
        << QByteArray(bulletA + R"(,{"insert":"c"},{"insert":"\n","attributes":{"list":"bullet"}}])") << 2
        << QList<int>{backspace} << "b" << QByteArray(bulletA + R"(,{"insert":"bc\n"}])");
    // Backspace takes the bullet before the indent, the other way round from Enter, which gives up
    // the level first.
    QTest::addRow("backspace on a nested item: bullet, then indent")
        << emptyAfter(R"({"list":"bullet","indent":1})") << 2 << QList<int>{backspace, backspace} << "b"
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
                      R"({"insert":"b\n"}])");
    // Away from the start of the item Backspace is an ordinary delete: "a" goes, and the bullet
    // stays for the "b" typed next.
    QTest::addRow("backspace inside an item deletes a character")
        << QByteArray(bulletA + "]") << 1 << QList<int>{backspace} << "b"
        << QByteArray(R"([{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    // With no indent left to take away, Shift+Tab takes the bullet.
    QTest::addRow("shift+tab on a top-level item leaves the list")
        << QByteArray(bulletA + "]") << 1 << QList<int>{backtab} << "b"
        << QByteArray(R"([{"insert":"ab\n"}])");
    QTest::addRow("shift+tab on a nested item outdents")
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet","indent":2}}])") << 1
        << QList<int>{backtab} << ""
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet","indent":1}}])");
}

// The keys, then typing: the document read back is what a note loaded with it holds, and it looks the
// same.
void RichTextEditorTest::listsEndByKeyboard()
{
    QFETCH(QByteArray, content);
    QFETCH(int, caret);
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);
    EditorFixture fixture(content);
    QVERIFY(fixture.exposed);
    fixture.placeCaret(caret);
    for (int key : keys)
        QTest::keyClick(fixture.editor, Qt::Key(key),
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QTest::keyClicks(fixture.editor, typed);
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(expected));
    // What is saved: the delta, read back as a stored note is.
    QCOMPARE(EditorFixture::canonical(QJsonDocument(fixture.controller.document().toJson()).toJson()),
             EditorFixture::canonical(expected));

    hl::richtext::RichTextController loaded;
    loaded.setDocument(EditorFixture::parsed(expected));
    QTextDocument *edited = fixture.controller.textDocument();
    // Equal counts are checked first: the loop below is bounded by a alone and would otherwise
    // step b past its last block.
    QCOMPARE(edited->blockCount(), loaded.textDocument()->blockCount());
    for (QTextBlock a = edited->begin(), b = loaded.textDocument()->begin(); a.isValid();
         a = a.next(), b = b.next()) {
        // Indent, left margin and text indent are traces a removed list could leave behind in a
        // block without showing in the saved note.
        QCOMPARE(a.blockFormat().indent(), b.blockFormat().indent());
        QCOMPARE(a.blockFormat().leftMargin(), b.blockFormat().leftMargin());
        QCOMPARE(a.blockFormat().textIndent(), b.blockFormat().textIndent());
    }

    // Each step is one undo.
    if (typed.isEmpty()) {
        // Done for rows without typing, where the keys are the only edits. One undo for a key must
        // lead back to the loaded content; a key that left two steps behind would stop halfway.
        for (qsizetype key = 0; key < keys.size(); ++key)
            fixture.controller.undo();
        hl::richtext::RichTextController before;
        before.setDocument(EditorFixture::parsed(content));
        QCOMPARE(fixture.controller.document().toJson(), before.document().toJson());
    }
}

void RichTextEditorTest::droppedFilesGoToTheHost()
{
    EditorFixture fixture(R"([{"insert":"a\n"}])");
    QVERIFY(fixture.exposed);
    QList<QUrl> dropped;
    fixture.editor->setFileDropHandler([&dropped](const QList<QUrl> &urls) { dropped = urls; });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/사진.png"))});
    const QPoint point(20, 20);
    // A scroll area gets its drags through the viewport, so the events are built by hand and sent
    // there. The mime data is declared first because the events hold a pointer to it and do not
    // own it.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(fixture.editor->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(fixture.editor->viewport(), &drop);
    QCOMPARE(dropped, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/사진.png"))});
    // The editor passes the files on and puts neither path nor link into the note itself.
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(R"([{"insert":"a\n"}])"));
}

// The host inserts at the selection: a drop puts the caret where the pointer let go.
void RichTextEditorTest::droppedFilesLandWhereTheyAreDropped()
{
    EditorFixture fixture(R"([{"insert":"first line\nsecond line\n"}])");
    QVERIFY(fixture.exposed);
    // The caret starts away from the target, so finding it at 17 later must come from the drop.
    fixture.placeCaret(2);
    int caretAtDrop = -1;
    fixture.editor->setFileDropHandler(
        [&](const QList<QUrl> &) { caretAtDrop = fixture.controller.selectionStart(); });
    QTextCursor target(fixture.controller.textDocument());
    target.setPosition(17); // "second| line"
    const QPoint point = fixture.editor->cursorRect(target).center();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/사진.png"))});
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(fixture.editor->viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(fixture.editor->viewport(), &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(fixture.editor->viewport(), &drop);
    // The value was taken inside the handler, so the caret has to be moved before the files are
    // handed over; moving it afterwards would give 2 here.
    QCOMPARE(caretAtDrop, 17);
    QCOMPARE(fixture.editor->textCursor().position(), 17);
}

void RichTextEditorTest::pastedRichTextArrivesAsText()
{
    EditorFixture fixture(R"([{"insert":"ab","attributes":{"italic":true}},{"insert":"\n"}])");
    QVERIFY(fixture.exposed);
    fixture.placeCaret(1);
    // The clipboard takes ownership of the object, so it is made with new and not deleted here.
    auto *data = new QMimeData;
    // HTML and plain text are both offered, and they differ: a paste that used the HTML would
    // bring bold.
    data->setHtml(QStringLiteral("<b>x</b><br>y"));
    data->setText(QStringLiteral("x\ny"));
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(fixture.editor, Qt::Key_V, Qt::ControlModifier);
    // The text takes the italics of the letter before the caret. Its line break parts "ab" in two,
    // with "x" closing the first line and "y" opening the second, and the break itself stays
    // without format.
    QCOMPARE(
        fixture.printedDocument(),
        EditorFixture::canonical(
            R"([{"insert":"ax","attributes":{"italic":true}},{"insert":"\n"},{"insert":"yb","attributes":{"italic":true}},{"insert":"\n"}])"));
}

HL_REGISTER_TEST(RichTextEditorTest);

#include "tst_rich_text_editor.moc"
