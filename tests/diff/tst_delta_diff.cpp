/*
 * Checks the diff of two rich-text documents, from the splitting into lines up to the coloured
 * result. Inputs are written as JSON, read by the document reader, compared by DeltaDiff and
 * turned back into JSON for the comparison with the table. Two further tests look at the text
 * alone: one feeds the same lines cut into different operations, the other runs random documents
 * and rebuilds both versions from the colours. Expected results use the words ADDED and REMOVED,
 * which expand() replaces before parsing.
 */
#include "document/diff/delta_diff.h"
#include "document/document_reader.h"
#include "document/note_document.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using hl::document::DeltaOperation;
using hl::document::NoteDocument;
using hl::document::readDocument;
using hl::document::diff::DeltaDiff;

namespace {

// JSON that does not parse yields an empty array here, so a typo in an input row shows up as a
// wrong result and not as a parse error.
QList<DeltaOperation> operationsOf(const QByteArray &json)
{
    return readDocument(QJsonDocument::fromJson(json).array()).document.operations();
}

// Comparing as JSON makes the order of attributes irrelevant, while the order and the cutting of
// operations still count.
QJsonArray jsonOf(const QList<DeltaOperation> &operations)
{
    return NoteDocument(operations).toJson();
}

// Attribute sets the diff writes, spelled once for the tables.
QByteArray expand(QByteArray json)
{
    // Each word stands inside an attributes object, so its replacement is a bare list of pairs
    // without braces: {"header":1,ADDED} becomes one object with header, color and background. The
    // replacement works on raw bytes, so a table text must not contain these words in capitals.
    json.replace("ADDED", R"("color":"#008000","background":"#EAFFEA")");
    json.replace("REMOVED", R"("color":"#FF0000","background":"#FFECEC","strike":true)");
    return json;
}

} // namespace

class DeltaDiffTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot ending in _data first and then calls its partner once per row, so the
    // two names have to keep matching.
    void compareDeltaContents_data();
    void compareDeltaContents();
    void splitIntoLines_data();
    void splitIntoLines();
    void sameTextInOtherRunsIsUnchanged_data();
    void sameTextInOtherRunsIsUnchanged();
    void findMatchingOperation();
    void inputsAreLeftAlone();
    void coloursRebuildBothVersions();
};

void DeltaDiffTest::compareDeltaContents_data()
{
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QByteArray>("forked");
    QTest::addColumn<QByteArray>("expected");

    // Even without a change the result is cut finer than the input: "a\nb\n" comes back as four
    // operations, because each line's newline is written on its own.
    QTest::addRow("identical")
        << QByteArray(R"([{"insert":"a\nb\n"},{"insert":"c","attributes":{"bold":true}},
                                               {"insert":"\n"}])")
        << QByteArray(R"([{"insert":"a\nb\n"},{"insert":"c","attributes":{"bold":true}},
                                               {"insert":"\n"}])")
        << QByteArray(R"([{"insert":"a"},{"insert":"\n"},{"insert":"b"},{"insert":"\n"},
                                               {"insert":"c","attributes":{"bold":true}},{"insert":"\n"}])");
    // The shared start "Hel" and the shared newline stay uncoloured. What is left is "lo" against
    // "p", with the removed run written before the added one.
    QTest::addRow("Hello to Help") << QByteArray(R"([{"insert":"Hello\n"}])")
                                   << QByteArray(R"([{"insert":"Help\n"}])")
                                   << QByteArray(R"([{"insert":"Hel"},{"insert":"lo","attributes":{REMOVED}},
                                                   {"insert":"p","attributes":{ADDED}},{"insert":"\n"}])");
    // The newline of a new line is coloured like its text, so dropping the green runs removes the
    // line completely and leaves no blank one.
    QTest::addRow("line added at the end")
        << QByteArray(R"([{"insert":"one\n"}])") << QByteArray(R"([{"insert":"one\n"},{"insert":"two\n"}])")
        << QByteArray(R"([{"insert":"one"},{"insert":"\n"},{"insert":"two","attributes":{ADDED}},
                         {"insert":"\n","attributes":{ADDED}}])");
    // Lines are matched by their text: one new line at the top is one added line, and a changed
    // line further down is still its character diff.
    QTest::addRow("line added at the top")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"two\n"},{"insert":"three\n"}])")
        << QByteArray(R"([{"insert":"zero\n"},{"insert":"one\n"},{"insert":"twos\n"},{"insert":"three\n"}])")
        << QByteArray(R"([{"insert":"zero","attributes":{ADDED}},{"insert":"\n","attributes":{ADDED}},
                         {"insert":"one"},{"insert":"\n"},
                         {"insert":"two"},{"insert":"s","attributes":{ADDED}},{"insert":"\n"},
                         {"insert":"three"},{"insert":"\n"}])");
    // The text "three" moves up from third to second place and is still matched, so "two" and its
    // newline are the whole change.
    QTest::addRow("line removed in the middle")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"two\n"},{"insert":"three\n"}])")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"three\n"}])")
        << QByteArray(R"([{"insert":"one"},{"insert":"\n"},{"insert":"two","attributes":{REMOVED}},
                         {"insert":"\n","attributes":{REMOVED}},{"insert":"three"},{"insert":"\n"}])");
    // An embed does not end a line, so the image and "two" form one line, and all three of its
    // operations are marked as removed.
    QTest::addRow("fewer lines, embed in a removed line")
        << QByteArray(R"([{"insert":"one\n"},{"insert":{"image":"x.png"}},{"insert":"two\n"}])")
        << QByteArray(R"([{"insert":"one\n"}])")
        << QByteArray(
               R"([{"insert":"one"},{"insert":"\n"},{"insert":{"image":"x.png"},"attributes":{REMOVED}},
                         {"insert":"two","attributes":{REMOVED}},{"insert":"\n","attributes":{REMOVED}}])");
    // The text of both lines is the same lone newline, so the change can be found by comparing the
    // embeds alone.
    QTest::addRow("image replaced, text the same")
        << QByteArray(R"([{"insert":{"image":"a.png"}},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":{"image":"b.png"}},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":{"image":"a.png"},"attributes":{REMOVED}},
                         {"insert":{"image":"b.png"},"attributes":{ADDED}},{"insert":"\n"}])");
    // The image counts as unchanged although width and height are new, and it is written with the
    // attributes of the forked version. The edit from "a" to "b" on the same line is coloured as
    // usual.
    QTest::addRow("image resized is the same image")
        << QByteArray(R"([{"insert":"a "},{"insert":{"image":"a.png"}},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":"b "},{"insert":{"image":"a.png"},"attributes":{"width":120,"height":90}},
                         {"insert":"\n"}])")
        << QByteArray(R"([{"insert":"a","attributes":{REMOVED}},{"insert":"b","attributes":{ADDED}},
                         {"insert":" "},{"insert":{"image":"a.png"},"attributes":{"width":120,"height":90}},
                         {"insert":"\n"}])");
    // The added text contains a closing parenthesis right before a quote, which would end a plain
    // raw string, hence the delimiter j. The link stands between equal and added text and must
    // keep its place.
    QTest::addRow("changed line keeps its link")
        << QByteArray(R"([{"insert":"Link: "},{"insert":{"noteLink":"Plan"}},{"insert":"\n"}])")
        << QByteArray(R"j([{"insert":"Link: "},{"insert":{"noteLink":"Plan"}},{"insert":" (new)\n"}])j")
        << QByteArray(R"j([{"insert":"Link: "},{"insert":{"noteLink":"Plan"}},
                         {"insert":" (new)","attributes":{ADDED}},{"insert":"\n"}])j");
    // Both lines have the text "Link: ", so a comparison of text alone would report no change.
    QTest::addRow("link removed, text the same")
        << QByteArray(R"([{"insert":"Link: "},{"insert":{"noteLink":"Plan"}},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":"Link: \n"}])")
        << QByteArray(R"([{"insert":"Link: "},{"insert":{"noteLink":"Plan"},"attributes":{REMOVED}},
                         {"insert":"\n"}])");
    // The two links show the same text "Plan" but differ in type, which is enough to make them a
    // removed and an added embed.
    QTest::addRow("link to another note")
        << QByteArray(R"([{"insert":"see "},{"insert":{"noteLink":"Plan"}},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":"see "},{"insert":{"canvasLink":"Plan"}},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":"see "},{"insert":{"noteLink":"Plan"},"attributes":{REMOVED}},
                         {"insert":{"canvasLink":"Plan"},"attributes":{ADDED}},{"insert":"\n"}])");
    // Text and embed are both new on a line that otherwise matches; they are coloured as separate
    // operations, in the order of the forked version.
    QTest::addRow("changed line, link added")
        << QByteArray(R"([{"insert":"see\n"}])")
        << QByteArray(R"([{"insert":"see: "},{"insert":{"pdfLink":"a.pdf"}},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":"see"},{"insert":": ","attributes":{ADDED}},
                         {"insert":{"pdfLink":"a.pdf"},"attributes":{ADDED}},{"insert":"\n"}])");
    // In the input the heading format stands on the newline alone, yet the coloured runs carry it
    // next to their colours. The unchanged "Plan " is written without it.
    QTest::addRow("changed heading keeps its format")
        << QByteArray(R"([{"insert":"Plan A"},{"insert":"\n","attributes":{"header":1}}])")
        << QByteArray(R"([{"insert":"Plan B"},{"insert":"\n","attributes":{"header":1}}])")
        << QByteArray(R"([{"insert":"Plan "},{"insert":"A","attributes":{"header":1,REMOVED}},
                         {"insert":"B","attributes":{"header":1,ADDED}},
                         {"insert":"\n","attributes":{"header":1}}])");
    // An attribute object holds one value per key, so the red or green takes the place of #123456
    // on the changed text. The list format survives there, and the unchanged newline keeps its own
    // colour.
    QTest::addRow("colour replaces the copied colour")
        << QByteArray(R"([{"insert":"x\n","attributes":{"color":"#123456","list":"bullet"}}])")
        << QByteArray(R"([{"insert":"y\n","attributes":{"color":"#123456","list":"bullet"}}])")
        << QByteArray(R"([{"insert":"x","attributes":{"list":"bullet",REMOVED}},
                         {"insert":"y","attributes":{"list":"bullet",ADDED}},
                         {"insert":"\n","attributes":{"color":"#123456","list":"bullet"}}])");
    // Three lines come out of two operations on each side, so the third line has to be paired by
    // line and not by operation number. With "c" against "cd", the added run is just "d".
    QTest::addRow("two lines in one operation, then a third")
        << QByteArray(R"([{"insert":"a\nb\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\nb\n"},{"insert":"cd\n"}])")
        << QByteArray(R"([{"insert":"a"},{"insert":"\n"},{"insert":"b"},{"insert":"\n"},{"insert":"c"},
                         {"insert":"d","attributes":{ADDED}},{"insert":"\n"}])");
    // Which lines share an operation says nothing about what changed: an edit shows on its own
    // line, and the lines around it stay as they are.
    QTest::addRow("edit inside a run of lines, lines apart in the other")
        << QByteArray(R"([{"insert":"one\ntwo\nthree\n"}])")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"twos\n"},{"insert":"three\n"}])")
        << QByteArray(R"([{"insert":"one"},{"insert":"\n"},
                         {"insert":"two"},{"insert":"s","attributes":{ADDED}},{"insert":"\n"},
                         {"insert":"three"},{"insert":"\n"}])");
    // The mirror image of the row above: now the previous version has the separate operations and
    // the forked one the single run.
    QTest::addRow("edit in lines apart, one run in the other")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"two\n"},{"insert":"three\n"}])")
        << QByteArray(R"([{"insert":"one\ntwo\nthree!\n"}])")
        << QByteArray(R"([{"insert":"one"},{"insert":"\n"},{"insert":"two"},{"insert":"\n"},
                         {"insert":"three"},{"insert":"!","attributes":{ADDED}},{"insert":"\n"}])");
    // The new line lies in the middle of one operation, so it can be told apart once that
    // operation has been cut at its newlines.
    QTest::addRow("line added inside a run of lines")
        << QByteArray(R"([{"insert":"one\ntwo\n"}])") << QByteArray(R"([{"insert":"one\nnew\ntwo\n"}])")
        << QByteArray(R"([{"insert":"one"},{"insert":"\n"},{"insert":"new","attributes":{ADDED}},
                         {"insert":"\n","attributes":{ADDED}},{"insert":"two"},{"insert":"\n"}])");
    // The last line has no newline on either side, and the result must not gain one.
    QTest::addRow("last line without a newline")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"tail"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"tails"}])")
        << QByteArray(
               R"([{"insert":"a"},{"insert":"\n"},{"insert":"tail"},{"insert":"s","attributes":{ADDED}}])");
    // The two emoji share their first UTF-16 unit, so each must be replaced as a whole character.
    // The blank between the added syllable and the emoji stays a run of its own.
    QTest::addRow("Korean and emoji")
        << QByteArray(R"([{"insert":"회의 😀\n"}])") << QByteArray(R"([{"insert":"회의록 😁\n"}])")
        << QByteArray(R"([{"insert":"회의"},{"insert":"록","attributes":{ADDED}},{"insert":" "},
                         {"insert":"😀","attributes":{REMOVED}},{"insert":"😁","attributes":{ADDED}},
                         {"insert":"\n"}])");
    // With nothing to match, the whole forked version is added, including the link after the last
    // newline.
    QTest::addRow("empty previous") << QByteArray("[]")
                                    << QByteArray(R"([{"insert":"a\n"},{"insert":{"noteLink":"Plan"}}])")
                                    << QByteArray(R"([{"insert":"a","attributes":{ADDED}},
                                                    {"insert":"\n","attributes":{ADDED}},
                                                    {"insert":{"noteLink":"Plan"},"attributes":{ADDED}}])");
    QTest::addRow("empty forked") << QByteArray(R"([{"insert":"a\n"}])") << QByteArray("[]")
                                  << QByteArray(R"([{"insert":"a","attributes":{REMOVED}},
                                                  {"insert":"\n","attributes":{REMOVED}}])");
    QTest::addRow("both empty") << QByteArray("[]") << QByteArray("[]") << QByteArray("[]");
}

void DeltaDiffTest::compareDeltaContents()
{
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, forked);
    QFETCH(QByteArray, expected);
    const QJsonDocument wanted = QJsonDocument::fromJson(expand(expected));
    // A row that does not parse would turn into an empty array below, so a typo in the table is
    // reported here as what it is.
    QVERIFY2(wanted.isArray(), "expected JSON does not parse");
    const QJsonArray actual =
        jsonOf(DeltaDiff::compareDeltaContents(operationsOf(previous), operationsOf(forked)));
    // Prints the whole result on one line, with its quotes unescaped, so that it can be held
    // against the row.
    if (actual != wanted.array())
        qWarning().noquote() << QJsonDocument(actual).toJson(QJsonDocument::Compact);
    QCOMPARE(actual, wanted.array());
}

void DeltaDiffTest::splitIntoLines_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QList<QByteArray>>("lines");

    QTest::addRow("empty") << QByteArray("[]") << QList<QByteArray>{};
    // The newline becomes an operation of its own and takes a copy of the attributes, so the
    // format of the line end is not lost.
    QTest::addRow("newline cut off, format on both parts")
        << QByteArray(R"([{"insert":"a\n","attributes":{"bold":true}}])")
        << QList<QByteArray>{
               R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n","attributes":{"bold":true}}])"};
    // An operation with a header is not parted from its newline: "Title\n" stays one piece. The
    // "x" after it forms a last line that has no newline.
    QTest::addRow("heading operation kept whole")
        << QByteArray(R"([{"insert":"Title\n","attributes":{"header":2}},{"insert":"x"}])")
        << QList<QByteArray>{R"([{"insert":"Title\n","attributes":{"header":2}}])", R"([{"insert":"x"}])"};
    // A null header counts as absent, so text and newline are parted as usual, but the null
    // attribute itself is kept on both parts.
    QTest::addRow("null header is no header")
        << QByteArray(R"([{"insert":"T\n","attributes":{"header":null}}])")
        << QList<QByteArray>{
               R"([{"insert":"T","attributes":{"header":null}},{"insert":"\n","attributes":{"header":null}}])"};
    // The first operation gives "a", an empty line and "b"; the empty line is a single newline
    // operation with no empty text before it. Its remainder "c" stays open and is closed by "d\n"
    // from the next operation, each part keeping its own attributes.
    QTest::addRow("each newline inside a run ends a line")
        << QByteArray(R"([{"insert":"a\n\nb\nc","attributes":{"bold":true}},{"insert":"d\n"}])")
        << QList<QByteArray>{
               R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n","attributes":{"bold":true}}])",
               R"([{"insert":"\n","attributes":{"bold":true}}])",
               R"([{"insert":"b","attributes":{"bold":true}},{"insert":"\n","attributes":{"bold":true}}])",
               R"([{"insert":"c","attributes":{"bold":true}},{"insert":"d"},{"insert":"\n"}])"};
    // A heading is still cut after each inner newline; what differs from plain text is that every
    // piece keeps its newline attached.
    QTest::addRow("heading run of two lines")
        << QByteArray(R"([{"insert":"A\nB\n","attributes":{"header":1}}])")
        << QList<QByteArray>{R"([{"insert":"A\n","attributes":{"header":1}}])",
                             R"([{"insert":"B\n","attributes":{"header":1}}])"};
    // Both embeds wait for the newline operation that follows, so all three end up in a single
    // line.
    QTest::addRow("embeds never close a line")
        << QByteArray(R"([{"insert":{"image":"a.png"}},{"insert":{"noteLink":"N"}},{"insert":"\n"}])")
        << QList<QByteArray>{R"([{"insert":{"image":"a.png"}},{"insert":{"noteLink":"N"}},{"insert":"\n"}])"};
}

void DeltaDiffTest::splitIntoLines()
{
    QFETCH(QByteArray, document);
    QFETCH(QList<QByteArray>, lines);
    const QList<DeltaDiff::Line> split = DeltaDiff::splitIntoLines(operationsOf(document));
    // A failed comparison leaves the function, so the loop below runs with equal sizes and at(i)
    // stays inside the list.
    QCOMPARE(split.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(jsonOf(split.at(i)), QJsonDocument::fromJson(lines.at(i)).array());
}

void DeltaDiffTest::sameTextInOtherRunsIsUnchanged_data()
{
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QByteArray>("forked");

    QTest::addRow("all lines in one run, then one run each")
        << QByteArray(R"([{"insert":"one\ntwo\nthree\n"}])")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"two\n"},{"insert":"three\n"}])");
    QTest::addRow("one run each, then all lines in one run")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"two\n"},{"insert":"three\n"}])")
        << QByteArray(R"([{"insert":"one\ntwo\nthree\n"}])");
    QTest::addRow("runs cut at other newlines")
        << QByteArray(R"([{"insert":"one\ntwo\n"},{"insert":"three\nfour\n"}])")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"two\nthree\n"},{"insert":"four\n"}])");
    // The cuts fall in the middle of "one" and "two", and the newline of "three" stands alone, so
    // the lines have to be put together again from several operations before they can match.
    QTest::addRow("runs cut inside lines")
        << QByteArray(R"([{"insert":"on"},{"insert":"e\ntw"},{"insert":"o\nthree"},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":"one\ntwo\nthree\n"}])");
    // Three newlines in a row mean two empty lines after "one", and each has to pair with one of
    // the lone newlines on the other side.
    QTest::addRow("empty lines inside a run")
        << QByteArray(R"([{"insert":"one\n\n\ntwo\n"}])")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"\n"},{"insert":"\n"},{"insert":"two\n"}])");
    QTest::addRow("run without a last newline")
        << QByteArray(R"([{"insert":"one\ntwo"}])") << QByteArray(R"([{"insert":"one\n"},{"insert":"two"}])");
    // The bullet format sits on the newline of "two", which is the same operation on both sides;
    // the cuts differ before and after it.
    QTest::addRow("formatted line between runs")
        << QByteArray(R"([{"insert":"one\ntwo"},{"insert":"\n","attributes":{"list":"bullet"}},
                         {"insert":"three\nfour\n"}])")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"two"},{"insert":"\n","attributes":{"list":"bullet"}},
                         {"insert":"three\n"},{"insert":"four\n"}])");
    // The line "see " with its link starts inside one operation and ends inside another, so its
    // embed must be kept while the text around it is cut.
    QTest::addRow("link between runs")
        << QByteArray(R"([{"insert":"one\nsee "},{"insert":{"noteLink":"Plan"}},{"insert":"\ntwo\n"}])")
        << QByteArray(R"([{"insert":"one\n"},{"insert":"see "},{"insert":{"noteLink":"Plan"}},
                         {"insert":"\n"},{"insert":"two\n"}])");
}

// The same lines cut into other operations read as unchanged lines: nothing coloured, and the
// text as the forked version has it.
void DeltaDiffTest::sameTextInOtherRunsIsUnchanged()
{
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, forked);
    const QList<DeltaOperation> forkedOperations = operationsOf(forked);
    const QList<DeltaOperation> diff =
        DeltaDiff::compareDeltaContents(operationsOf(previous), forkedOperations);
    QString text;
    for (const DeltaOperation &operation : diff) {
        // Added and removed runs both carry a colour, and no input row has one of its own, so a
        // colour found here was set by the diff.
        QVERIFY2(!operation.attributes().contains(u"color"_qs),
                 qPrintable(QJsonDocument(jsonOf(diff)).toJson(QJsonDocument::Compact)));
        // A fixed word marks the place of an embed, so a lost or moved one changes the text,
        // though one embed swapped for another would not.
        text += operation.isText() ? operation.insertText() : u"[embed]"_qs;
    }
    QString forkedText;
    for (const DeltaOperation &operation : forkedOperations)
        forkedText += operation.isText() ? operation.insertText() : u"[embed]"_qs;
    QCOMPARE(text, forkedText);
}

void DeltaDiffTest::findMatchingOperation()
{
    // Two operations have the text "ab" and differ in their format, so the result tells which of
    // them was chosen.
    const DeltaDiff::Line line = operationsOf(
        R"([{"insert":{"image":"a.png"}},{"insert":"ab","attributes":{"bold":true}},{"insert":"ab"},{"insert":"\n"}])");
    const auto match = DeltaDiff::findMatchingOperation(u"ab"_qs, line);
    QVERIFY(match.has_value());
    // The bold one stands first in the line, so the search must stop at the first match.
    QCOMPARE(match->attributes(), QJsonObject({{u"bold"_qs, true}}));
    // The text has to match as a whole: "a" is the start of "ab" and still finds nothing.
    QVERIFY(!DeltaDiff::findMatchingOperation(u"a"_qs, line).has_value());
}

void DeltaDiffTest::inputsAreLeftAlone()
{
    const QList<DeltaOperation> previous =
        operationsOf(R"([{"insert":"one\ntwo\n","attributes":{"bold":true}}])");
    const QList<DeltaOperation> forked = operationsOf(R"([{"insert":"one\nthree\n"}])");
    // Snapshots are taken before the call, so that a change made through shared data would show up
    // against them afterwards.
    const QJsonArray previousBefore = jsonOf(previous);
    const QJsonArray forkedBefore = jsonOf(forked);
    DeltaDiff::compareDeltaContents(previous, forked);
    QCOMPARE(jsonOf(previous), previousBefore);
    QCOMPARE(jsonOf(forked), forkedBefore);
}

namespace {

// Texts of random documents: lines from a small pool, so documents share, repeat and change lines.
QList<DeltaOperation> randomDocument(QRandomGenerator &random)
{
    // "plan" and "plan B" share a start, which leads to diffs inside a line, and the small pool
    // makes repeated lines likely, where matching is hardest.
    static const QStringList pool{u"회의 메모"_qs, u"plan"_qs, u"plan B"_qs,
                                  u"😀 done"_qs,    QString(),  u"할 일"_qs};
    QList<DeltaOperation> operations;
    // The upper bound is excluded, so a document has 0 to 11 lines and empty documents occur too.
    const int lines = random.bounded(0, 12);
    for (int i = 0; i < lines; ++i) {
        // The size is a qsizetype, and the cast selects the int overload of bounded().
        const QString text = pool.at(random.bounded(static_cast<int>(pool.size())));
        switch (random.bounded(3)) {
        case 0:
            operations.append(DeltaOperation::text(text + u'\n'));
            break;
        // Text and newline get different formats here, bold on the one and a header on the other,
        // as in a real heading.
        case 1:
            operations.append(DeltaOperation::text(text, {{u"bold"_qs, true}}));
            operations.append(DeltaOperation::text(u"\n"_qs, {{u"header"_qs, 2}}));
            break;
        // Covers the remaining value 2: a line that ends in an embed. Two links and an image are
        // on offer, so lines with equal text can still differ in their embed.
        default: {
            static const QList<hl::document::Embed> embeds{hl::document::Embed::noteLink(u"N"_qs),
                                                           hl::document::Embed::noteLink(u"M"_qs),
                                                           hl::document::Embed::image(u"a.png"_qs)};
            operations.append(DeltaOperation::text(text));
            operations.append(
                DeltaOperation::embed(embeds.at(random.bounded(static_cast<int>(embeds.size())))));
            operations.append(DeltaOperation::text(u"\n"_qs));
            break;
        }
        }
    }
    return operations;
}

// The text of an operation, an embed spelled out so that the texts show which embed stands where.
QString spelled(const DeltaOperation &operation)
{
    // Type and text are both spelled out, so links to N and M read differently, unlike the fixed
    // word used in the test above.
    if (operation.isEmbed())
        return u'[' + operation.insertEmbed().type() + u':' + operation.insertEmbed().text() + u']';
    return operation.insertText();
}

// One version of the diff's text: everything but one colour's runs.
QString versionText(const QList<DeltaOperation> &diff, const QString &droppedColor)
{
    QString text;
    for (const DeltaOperation &operation : diff) {
        // An operation without a colour gives an empty string, which differs from either colour,
        // so unchanged text is part of both versions. This relies on the random documents having
        // no colours of their own.
        if (operation.attributes().value(u"color"_qs).toString() != droppedColor)
            text += spelled(operation);
    }
    return text;
}

QString plainText(const QList<DeltaOperation> &operations)
{
    QString text;
    for (const DeltaOperation &operation : operations)
        text += spelled(operation);
    return text;
}

} // namespace

// For any two documents, the uncoloured and green text and embeds read as the forked version and
// the uncoloured and red ones as the previous one.
void DeltaDiffTest::coloursRebuildBothVersions()
{
    // The fixed seed gives the same documents on every run, so a failure can be repeated.
    QRandomGenerator random(151215);
    for (int round = 0; round < 300; ++round) {
        // The two documents are drawn independently and still overlap, because their lines come
        // from the same small pool.
        const QList<DeltaOperation> previous = randomDocument(random);
        const QList<DeltaOperation> forked = randomDocument(random);
        const QList<DeltaOperation> diff = DeltaDiff::compareDeltaContents(previous, forked);
        // Dropping the red runs leaves unchanged and added text, which is the forked version;
        // dropping the green ones leaves the previous version. Together the two checks catch lost,
        // doubled and wrongly ordered runs.
        QCOMPARE(versionText(diff, u"#FF0000"_qs), plainText(forked));
        QCOMPARE(versionText(diff, u"#008000"_qs), plainText(previous));
    }
}

// The generated moc file has to be included after this because a class with Q_OBJECT is defined
// here in a source file and not in a header.
HL_REGISTER_TEST(DeltaDiffTest);
#include "tst_delta_diff.moc"
