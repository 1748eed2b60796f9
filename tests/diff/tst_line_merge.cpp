/*
 * Checks the three-way line merge and the line comparison on small documents written as JSON
 * literals. Each literal is parsed by the document reader into operations, the function under test
 * runs on those, and a merged result is turned back into compact JSON and compared as bytes with
 * the expected text. The merge cases sit in a table of base, ours, theirs and expected, and QtTest
 * runs the merge slot once for each row. An expected column left empty stands for a conflict.
 */
#include "document/diff/line_merge.h"
#include "document/document_reader.h"
#include "document/note_document.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using hl::document::DeltaOperation;
using hl::document::NoteDocument;
using hl::document::diff::LineMerge;

namespace {

// Takes the same route for base, ours and theirs, so differences between them come from the
// literals alone. The assertion catches a mistyped literal in a debug build: fromJson returns a
// null document for malformed text, and array() on that is just an empty array.
QList<DeltaOperation> lineOperations(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    Q_ASSERT(document.isArray());
    return hl::document::readDocument(document.array()).document.operations();
}

// Serialises through NoteDocument, so the bytes have the form a document writes for itself.
// Compact output leaves no whitespace that could make equal results differ.
QByteArray operationsJson(const QList<DeltaOperation> &operations)
{
    return QJsonDocument(NoteDocument(operations).toJson()).toJson(QJsonDocument::Compact);
}

// Parses and rewrites the literal without going through NoteDocument, so the cuts between
// operations stay as typed. Line breaks and indentation between tokens disappear, and QJsonObject
// sorts its keys, so "insert" written before "attributes" still matches.
QByteArray compact(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact);
}

} // namespace

// The three-way merge on lines that accepting a merge request runs: the snapshot the request was made
// from, the note as it is now, and the proposed version.
class LineMergeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest finds the table by its name: the test slot's name followed by _data.
    void mergeLines_data();
    void mergeLines();
    void sameLinesIgnoresHowOperationsAreCut();
};

void LineMergeTest::mergeLines_data()
{
    // Columns must be added before the first row. Each row streams its values in this order, and
    // QFETCH looks them up by these names and this type.
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArray>("theirs");
    // The merged document; empty for a conflict.
    QTest::addColumn<QByteArray>("expected");

    // The note did not change (its operations cut differently): the proposal as it is, cut and all.
    QTest::newRow("unchanged note takes the proposal as it is")
        << QByteArray(R"([{"insert":"제목\n"},{"insert":"맑음\n"}])")
        << QByteArray(R"([{"insert":"제목\n맑음\n"}])")
        << QByteArray(R"([{"insert":"제목\n맑음, "},{"insert":"바람","attributes":{"bold":true}},
                         {"insert":"\n"}])")
        << QByteArray(R"([{"insert":"제목\n맑음, "},{"insert":"바람","attributes":{"bold":true}},
                         {"insert":"\n"}])");
    QTest::newRow("proposal without changes keeps the note")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"}])");
    // Ours changes the second line and theirs the fifth, with untouched lines between them.
    QTest::newRow("disjoint changes both kept")
        << QByteArray(R"([{"insert":"t\n"},{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"},
                         {"insert":"d\n"}])")
        << QByteArray(R"([{"insert":"t\n"},{"insert":"A\n"},{"insert":"b\n"},{"insert":"c\n"},
                         {"insert":"d\n"}])")
        << QByteArray(R"([{"insert":"t\n"},{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"},
                         {"insert":"D\n"}])")
        << QByteArray(R"([{"insert":"t\n"},{"insert":"A\n"},{"insert":"b\n"},{"insert":"c\n"},
                         {"insert":"D\n"}])");
    // Here no untouched line separates the two changes: ours replaces the second base line, theirs
    // the third. Changes that only touch at their border are not a conflict.
    QTest::newRow("neighbouring lines changed one each")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"B\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"C\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"B\n"},{"insert":"C\n"}])");
    // The road of a stale request: lines written after the snapshot stay when the proposal changed
    // another one, also the line right before them.
    QTest::newRow("lines added since the snapshot kept")
        << QByteArray(R"([{"insert":"산책 일지\n"},{"insert":"맑음\n"},{"insert":"공원\n"}])")
        << QByteArray(R"([{"insert":"산책 일지\n"},{"insert":"맑음\n"},{"insert":"공원\n"},
                         {"insert":"오후에 비\n"},{"insert":"저녁에 갬\n"}])")
        << QByteArray(R"([{"insert":"산책 일지\n"},{"insert":"맑음\n"},{"insert":"공원 한 바퀴\n"}])")
        << QByteArray(R"([{"insert":"산책 일지\n"},{"insert":"맑음\n"},{"insert":"공원 한 바퀴\n"},
                         {"insert":"오후에 비\n"},{"insert":"저녁에 갬\n"}])");
    // Both sides replace the same base line with different text, so the whole merge is refused
    // although "a" and "c" agree everywhere.
    QTest::newRow("overlapping change refused")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b, 오후\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b, 저녁\n"},{"insert":"c\n"}])") << QByteArray();
    // Theirs replaces "b" and "c" with "x", while ours inserts "new" between those two. The
    // insertion point lies strictly inside the replaced range, unlike an addition at its edge,
    // which is kept.
    QTest::newRow("a line added inside lines the other replaced refused")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"},{"insert":"d\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"new\n"},{"insert":"c\n"},
                         {"insert":"d\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"x\n"},{"insert":"d\n"}])") << QByteArray();
    // An identical replacement is neither a conflict nor applied twice: "B" appears once.
    QTest::newRow("same change on both sides once") << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"}])")
                                                    << QByteArray(R"([{"insert":"a\n"},{"insert":"B\n"}])")
                                                    << QByteArray(R"([{"insert":"a\n"},{"insert":"B\n"}])")
                                                    << QByteArray(R"([{"insert":"a\n"},{"insert":"B\n"}])");
    // Both sides insert after "a". The shared first line "ours 1" is taken once, then come the
    // remaining lines of ours, then those of theirs. Differing insertions at one point are joined,
    // not refused.
    QTest::newRow("additions at the end by both")
        << QByteArray(R"([{"insert":"a\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"ours 1\n"},{"insert":"ours 2\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"ours 1\n"},{"insert":"theirs\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"ours 1\n"},{"insert":"ours 2\n"},
                         {"insert":"theirs\n"}])");
    // Ours drops "b" and appends "d", theirs rewrites the neighbouring "a"; all three changes
    // survive.
    QTest::newRow("deletion against an untouched line")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"c\n"},{"insert":"d\n"}])")
        << QByteArray(R"([{"insert":"A\n"},{"insert":"b\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"A\n"},{"insert":"c\n"},{"insert":"d\n"}])");
    // A line missing from the proposal counts as deleted because the base had it, so its presence
    // in ours does not bring it back.
    QTest::newRow("proposal deletes a line the note kept")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"},{"insert":"d\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"c\n"},{"insert":"d\n"}])");
    // Deletion and edit claim the same base line, and neither side wins.
    QTest::newRow("deleting a line the other changed refused")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"a\n"},{"insert":"b!\n"},{"insert":"c\n"}])") << QByteArray();
    // Links and pictures travel with their lines, as each side has them; a format change is a change.
    QTest::newRow("embeds and links preserved")
        << QByteArray(R"([{"insert":"See "},{"insert":{"noteLink":"계획"}},{"insert":"\n"},
                         {"insert":{"image":"https://x/a.png"},"attributes":{"width":"120"}},
                         {"insert":"\n"},{"insert":"끝\n"}])")
        << QByteArray(R"([{"insert":"See "},{"insert":{"noteLink":"계획"}},{"insert":"\n"},
                         {"insert":{"image":"https://x/a.png"},"attributes":{"width":"120"}},
                         {"insert":"\n"},{"insert":"끝\n"},{"insert":"Also "},{"insert":{"pdfLink":"r.pdf"}},
                         {"insert":"\n"}])")
        << QByteArray(R"([{"insert":"See "},{"insert":{"noteLink":"회의록"}},{"insert":"\n"},
                         {"insert":{"image":"https://x/a.png"},"attributes":{"width":"120"}},
                         {"insert":"\n"},{"insert":"끝","attributes":{"bold":true}},{"insert":"\n"}])")
        << QByteArray(R"([{"insert":"See "},{"insert":{"noteLink":"회의록"}},{"insert":"\n"},
                         {"insert":{"image":"https://x/a.png"},"attributes":{"width":"120"}},
                         {"insert":"\n"},{"insert":"끝","attributes":{"bold":true}},{"insert":"\n"},
                         {"insert":"Also "},{"insert":{"pdfLink":"r.pdf"}},{"insert":"\n"}])");
    // A heading is a line's own format, held by its line break.
    QTest::newRow("a heading made on one side kept with the other's text change")
        << QByteArray(R"([{"insert":"제목\n본문\n"}])")
        << QByteArray(R"([{"insert":"제목"},{"insert":"\n","attributes":{"header":1}},{"insert":"본문\n"}])")
        << QByteArray(R"([{"insert":"제목\n본문 고침\n"}])")
        << QByteArray(R"([{"insert":"제목"},{"insert":"\n","attributes":{"header":1}},
                         {"insert":"본문 고침\n"}])");
}

void LineMergeTest::mergeLines()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, expected);
    // The order of ours and theirs matters for additions at the same point. The qualified name is
    // needed because inside this class a plain mergeLines means the slot itself.
    const LineMerge result =
        hl::document::diff::mergeLines(lineOperations(base), lineOperations(ours), lineOperations(theirs));
    // Only a column without any bytes means conflict; a document without operations would be
    // written as [] and compared normally.
    if (expected.isEmpty()) {
        QVERIFY2(result.conflict, operationsJson(result.merged).constData());
        // A refused merge must not hand back a partial result.
        QVERIFY(result.merged.isEmpty());
        return;
    }
    QVERIFY(!result.conflict);
    // The comparison covers cuts and attributes as well as text, so "맑음, " and the bold "바람" must
    // stay separate operations.
    QCOMPARE(operationsJson(result.merged), compact(expected));
}

void LineMergeTest::sameLinesIgnoresHowOperationsAreCut()
{
    // One operation against two, cut before the first line break: both give the lines "a" and "b".
    QVERIFY(hl::document::diff::sameLines(lineOperations(R"([{"insert":"a\nb\n"}])"),
                                          lineOperations(R"([{"insert":"a"},{"insert":"\nb\n"}])")));
    // Equal text is not enough, since bold on "a" makes the line different.
    QVERIFY(!hl::document::diff::sameLines(lineOperations(R"([{"insert":"a\n"}])"),
                                           lineOperations(R"([{"insert":"a","attributes":{"bold":true}},
                                                               {"insert":"\n"}])")));
    // Embeds are compared by their value: both lines hold a noteLink, but with different targets.
    QVERIFY(!hl::document::diff::sameLines(lineOperations(R"([{"insert":{"noteLink":"x"}},{"insert":"\n"}])"),
                                           lineOperations(R"([{"insert":{"noteLink":"y"}},{"insert":"\n"}])")));
}

// The moc include below has to follow the class, because Q_OBJECT is used in a source file here
// and not in a header.
HL_REGISTER_TEST(LineMergeTest);
#include "tst_line_merge.moc"
