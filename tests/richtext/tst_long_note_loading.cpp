// A long note shows its first lines at once and gets the rest from a worker thread. Whatever the
// user or a caller does meanwhile must act on the whole note, exactly as if it had loaded in one go.
#include "document/document_reader.h"
#include "document/normalized_document.h"
#include "document_positions.h"
#include "editor_fixture.h"
#include "random_delta.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using hl::document::NoteDocument;
using hl::richtext::RichTextController;

namespace {

// Random documents end to end until the note has `lines` line breaks or more.
QJsonArray longRandomDelta(unsigned seed, int lines)
{
    QJsonArray operations;
    int breaks = 0;
    for (unsigned part = 0; breaks < lines; ++part) {
        hl::test::RandomDelta random(seed * 1000 + part);
        for (const QJsonValue &operation : random.document()) {
            operations.append(operation);
            const QJsonValue insert = operation.toObject().value(QStringLiteral("insert"));
            if (insert.isString())
                breaks += int(insert.toString().count(u'\n'));
        }
    }
    return operations;
}

// Numbered plain lines: easy to see where an edit landed.
QByteArray numberedLines(int lines)
{
    QJsonArray operations;
    for (int line = 0; line < lines; ++line) {
        operations.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("line %1\n").arg(line)}});
        if (line % 40 == 0)
            operations.append(QJsonObject{
                {QStringLiteral("insert"), QStringLiteral("heading %1").arg(line)}});
        if (line % 40 == 0)
            operations.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                                          {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("header"), 2}}}});
    }
    return QJsonDocument(operations).toJson(QJsonDocument::Compact);
}

// What the controller reads back for `content`.
QString expectedBack(const QByteArray &content)
{
    return hl::test::printed(hl::document::normalized(hl::test::EditorFixture::parsed(content)));
}

// A shown editor that starts empty, so the long note's loading starts under the test's eyes.
struct LoadingEditor : hl::test::EditorFixture
{
    explicit LoadingEditor(const QByteArray &content) : hl::test::EditorFixture(R"([{"insert":"\n"}])")
    {
        controller.setDocument(parsed(content));
    }
};

} // namespace

class LongNoteLoadingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsLeadingLinesThenReadsBackTheWholeNote();
    void swapsInTheWholeNoteKeepingTheSelection();
    void typingWhileLoadingEditsTheWholeNote();
    void aClickAfterHeldTypingMovesOnlyWhatFollowsIt();
    void heldTypingIsInBeforeTheNoteIsKeptOrTheEditorGoes_data();
    void heldTypingIsInBeforeTheNoteIsKeptOrTheEditorGoes();
    void controllerEditsWhileLoadingApplyToTheWholeNote();
    void aNewNoteReplacesOneStillLoading();
    void closingWhileLoadingIsSafe();
};

void LongNoteLoadingTest::showsLeadingLinesThenReadsBackTheWholeNote()
{
    RichTextController controller;
    for (unsigned seed = 0; seed < 25; ++seed) {
        const NoteDocument stored = hl::document::readDocument(longRandomDelta(seed, 400)).document;
        const NoteDocument expected = hl::document::normalized(stored);
        controller.setDocument(stored);
        QVERIFY2(controller.isLoading(), qPrintable(QStringLiteral("seed %1").arg(seed)));
        // What shows meanwhile is the start of the note, cut after a line break.
        const QString shown = controller.textDocument()->toRawText();
        QVERIFY(shown.size() < expected.plainText().size());
        QCOMPARE(controller.textDocument()->characterCount() - 1, int(shown.size()));

        // Reading meanwhile gives the whole note without waiting for the worker; once the whole note
        // is in, it reads the same.
        for (const bool loading : {true, false}) {
            if (!loading) {
                QSignalSpy loaded(&controller, &RichTextController::loadFinished);
                QVERIFY(loaded.wait(10000));
            }
            QCOMPARE(controller.isLoading(), loading);
            QCOMPARE(controller.plainText(), expected.plainText());
            QCOMPARE(controller.length(), expected.length());
            const NoteDocument read = controller.document();
            QVERIFY2(read == expected,
                     qPrintable(QStringLiteral("seed %1\nexpected %2\nread     %3")
                                    .arg(seed)
                                    .arg(hl::test::printed(expected), hl::test::printed(read))));
            QVERIFY(!controller.canUndo());
        }
    }
}

void LongNoteLoadingTest::swapsInTheWholeNoteKeepingTheSelection()
{
    LoadingEditor fixture(numberedLines(2000));
    QVERIFY(fixture.controller.isLoading());
    QSignalSpy loaded(&fixture.controller, &RichTextController::loadFinished);
    QTextCursor selection = fixture.editor->textCursor();
    selection.setPosition(20);
    selection.setPosition(35, QTextCursor::KeepAnchor);
    fixture.editor->setTextCursor(selection);

    QVERIFY(loaded.wait(10000));
    QVERIFY(!fixture.controller.isLoading());
    QCOMPARE(fixture.editor->document(), fixture.controller.textDocument());
    QCOMPARE(fixture.controller.baseOffset(), 20);
    QCOMPARE(fixture.controller.extentOffset(), 35);
    QCOMPARE(fixture.editor->textCursor().anchor(), 20);
    QCOMPARE(fixture.editor->textCursor().position(), 35);
    QCOMPARE(fixture.printedDocument(), expectedBack(numberedLines(2000)));
}

void LongNoteLoadingTest::typingWhileLoadingEditsTheWholeNote()
{
    const QByteArray content = numberedLines(2000);
    LoadingEditor fixture(content);
    QVERIFY(fixture.controller.isLoading());
    fixture.editor->setFocus();
    QTextCursor caret = fixture.editor->textCursor();
    caret.setPosition(4); // "line| 0", placed in the first lines shown
    fixture.editor->setTextCursor(caret);
    QVERIFY(fixture.controller.isLoading());
    QSignalSpy loaded(&fixture.controller, &RichTextController::loadFinished);
    QTest::keyClicks(fixture.editor, QStringLiteral("XYZ"));
    QTest::keyClick(fixture.editor, Qt::Key_Backspace);

    // The keys wait for the whole note without holding up the event loop, and none of them is lost.
    QVERIFY(fixture.controller.isLoading());
    QVERIFY(loaded.wait(10000));
    const QString text = fixture.controller.plainText();
    QVERIFY(text.startsWith(QStringLiteral("lineXY 0\n")));
    QVERIFY(text.endsWith(QStringLiteral("line 1999\n")));
    QCOMPARE(text.size(), hl::test::EditorFixture::parsed(content).plainText().size() + 2);
    // Undo takes the typing back, and nothing of the loading.
    while (fixture.controller.canUndo())
        fixture.controller.undo();
    QCOMPARE(fixture.printedDocument(), expectedBack(content));
}

void LongNoteLoadingTest::aClickAfterHeldTypingMovesOnlyWhatFollowsIt()
{
    LoadingEditor fixture(numberedLines(2000));
    QVERIFY(fixture.controller.isLoading());
    fixture.editor->setFocus();
    QTextCursor caret = fixture.editor->textCursor();
    caret.setPosition(4); // "line| 0"
    fixture.editor->setTextCursor(caret);
    QSignalSpy loaded(&fixture.controller, &RichTextController::loadFinished);
    QTest::keyClicks(fixture.editor, QStringLiteral("A"));
    // A click at "line 1|" of what is shown: held behind the typing, so "A" stays where it was typed.
    QTextCursor target(fixture.controller.textDocument());
    target.setPosition(int(QStringLiteral("line 0\nheading 0\nline 1").size()));
    QTest::mouseClick(fixture.editor->viewport(), Qt::LeftButton, {},
                      fixture.editor->cursorRect(target).center());
    QTest::keyClicks(fixture.editor, QStringLiteral("B"));

    QVERIFY(loaded.wait(10000));
    QVERIFY(fixture.controller.plainText().startsWith(QStringLiteral("lineA 0\nheading 0\nline 1B\n")));
}

void LongNoteLoadingTest::heldTypingIsInBeforeTheNoteIsKeptOrTheEditorGoes_data()
{
    QTest::addColumn<bool>("editorGoes");
    QTest::newRow("a save asks for it") << false;
    QTest::newRow("the editor is destroyed") << true;
}

void LongNoteLoadingTest::heldTypingIsInBeforeTheNoteIsKeptOrTheEditorGoes()
{
    QFETCH(bool, editorGoes);
    LoadingEditor fixture(numberedLines(3000));
    QVERIFY(fixture.controller.isLoading());
    fixture.editor->setFocus();
    QTextCursor caret = fixture.editor->textCursor();
    caret.setPosition(4); // "line| 0"
    fixture.editor->setTextCursor(caret);
    QTest::keyClicks(fixture.editor, QStringLiteral("XY"));
    QVERIFY(fixture.controller.isLoading());
    QVERIFY(!fixture.controller.plainText().startsWith(QStringLiteral("lineXY")));

    // At once, without waiting for the worker: whoever reads next reads the typing.
    if (editorGoes) {
        delete fixture.editor;
        fixture.editor = nullptr;
    } else {
        fixture.controller.takeHeldInput();
    }
    QVERIFY(!fixture.controller.isLoading());
    const QString text = fixture.controller.plainText();
    QVERIFY(text.startsWith(QStringLiteral("lineXY 0\n")));
    QVERIFY(text.endsWith(QStringLiteral("line 2999\n")));
}

void LongNoteLoadingTest::controllerEditsWhileLoadingApplyToTheWholeNote()
{
    const NoteDocument stored = hl::test::EditorFixture::parsed(numberedLines(2000));
    const int last = int(stored.length()) - 1;

    RichTextController late;
    late.setDocument(stored);
    QVERIFY(late.isLoading());
    // A position past the first lines is a real position of the note.
    late.replaceText(last, 0, QStringLiteral("\nend"), last + 4);
    QVERIFY(late.plainText().endsWith(QStringLiteral("line 1999\nend\n")));
    QCOMPARE(late.extentOffset(), last + 4);

    RichTextController formatted;
    formatted.setDocument(stored);
    formatted.updateSelection(last - 9, last);
    formatted.formatSelection(QStringLiteral("bold"), true);
    const QJsonArray operations = formatted.document().toJson();
    QCOMPARE(operations.at(operations.size() - 2).toObject(),
             (QJsonObject{{QStringLiteral("insert"), QStringLiteral("line 1999")},
                          {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("bold"), true}}}}));
}

void LongNoteLoadingTest::aNewNoteReplacesOneStillLoading()
{
    LoadingEditor fixture(numberedLines(3000));
    QVERIFY(fixture.controller.isLoading());
    const QByteArray shortNote = R"([{"insert":"short\n"}])";
    fixture.controller.setDocument(hl::test::EditorFixture::parsed(shortNote));
    QVERIFY(!fixture.controller.isLoading());
    QCOMPARE(fixture.printedDocument(), expectedBack(shortNote));

    // And a long one after it: only its own content ever arrives.
    const QByteArray second = numberedLines(2500);
    fixture.controller.setDocument(hl::test::EditorFixture::parsed(second));
    QSignalSpy loaded(&fixture.controller, &RichTextController::loadFinished);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(fixture.editor->document(), fixture.controller.textDocument());
    QCOMPARE(fixture.printedDocument(), expectedBack(second));
    QCOMPARE(loaded.count(), 1);
}

void LongNoteLoadingTest::closingWhileLoadingIsSafe()
{
    for (int round = 0; round < 5; ++round) {
        auto controller = std::make_unique<RichTextController>();
        controller->setDocument(hl::test::EditorFixture::parsed(numberedLines(3000)));
        QVERIFY(controller->isLoading());
        controller.reset();
        QCoreApplication::processEvents();
    }
}

HL_REGISTER_TEST(LongNoteLoadingTest);

#include "tst_long_note_loading.moc"
