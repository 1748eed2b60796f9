/*
 * Checks the note document from reading to saving: how malformed JSON is reported and kept, what
 * plain text and length come out, how the title is derived, what a new note holds, when two
 * documents compare equal, where an image sits and how a document is normalized. Most tests go
 * from JSON text through documentOf() to a NoteDocument and compare one result. Saved output is
 * compared as JSON values rather than bytes, so key order plays no part. The title rule is tested
 * directly on plain text and once more through a document.
 */
#include "document/document_reader.h"
#include "document/new_note.h"
#include "document/normalized_document.h"
#include "document/title_rule.h"
#include "json_value.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using hl::document::DeltaOperation;
using hl::document::NoteDocument;
using hl::document::readDocument;

namespace {

// Drops the reported problems; readsMalformedInput() calls readDocument() itself because it needs
// them.
NoteDocument documentOf(const QByteArray &json)
{
    return readDocument(hl::test::jsonValue(json)).document;
}

} // namespace

class NoteDocumentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsMalformedInput_data();
    void readsMalformedInput();
    void plainText_data();
    void plainText();
    void titleRule_data();
    void titleRule();
    void titleOfDocument();
    void newNote();
    void comparisonText_data();
    void comparisonText();
    void imagePosition_data();
    void imagePosition();
    void normalizes_data();
    void normalizes();
};

void NoteDocumentTest::readsMalformedInput_data()
{
    QTest::addColumn<QByteArray>("json");
    // Positions in the JSON list, in order; -1 stands for the content as a whole.
    QTest::addColumn<QList<qsizetype>>("problemIndices");
    QTest::addColumn<QString>("kinds"); // one letter per operation: Text, Embed, Unknown

    using Indices = QList<qsizetype>;
    QTest::addRow("well formed") << QByteArray(
                                        R"([{"insert":"a"},{"insert":{"noteLink":"Plan"}},{"insert":"\n"}])")
                                 << Indices{} << QStringLiteral("TET");
    // Content that is not a list gives a single problem at -1 and a document without operations.
    QTest::addRow("not a list") << QByteArray(R"({"insert":"a"})") << Indices{-1} << QString();
    QTest::addRow("text") << QByteArray(R"("just text")") << Indices{-1} << QString();
    QTest::addRow("null") << QByteArray("null") << Indices{-1} << QString();
    // The four stray elements are reported, yet each still becomes an Unknown operation, so "ok"
    // keeps its place as the fifth.
    QTest::addRow("stray elements") << QByteArray(R"([1,"x",null,[],{"insert":"ok"}])") << Indices{0, 1, 2, 3}
                                    << QStringLiteral("UUUUT");
    QTest::addRow("retain and delete")
        << QByteArray(R"([{"retain":3},{"delete":1}])") << Indices{0, 1} << QStringLiteral("UU");
    // An insert has to be text or a map; a number or null makes the element Unknown.
    QTest::addRow("insert of a number")
        << QByteArray(R"([{"insert":4},{"insert":null}])") << Indices{0, 1} << QStringLiteral("UU");
    // An embed map needs exactly one key, because the key names the kind of embed. Two keys or
    // none make the element Unknown.
    QTest::addRow("embed map of two keys")
        << QByteArray(R"([{"insert":{"image":"a","noteLink":"b"}}])") << Indices{0} << QStringLiteral("U");
    QTest::addRow("empty embed map") << QByteArray(R"([{"insert":{}}])") << Indices{0} << QStringLiteral("U");
    // Reported, but still an embed: the single key is enough to tell its kind.
    QTest::addRow("link whose value is not text")
        << QByteArray(R"([{"insert":{"noteLink":7}}])") << Indices{0} << QStringLiteral("E");
    // An unfamiliar embed kind is no problem, whatever the shape of its value.
    QTest::addRow("another editor's embed")
        << QByteArray(R"([{"insert":{"video":{"src":"v"}}}])") << Indices{} << QStringLiteral("E");
    // Bad attributes are reported without costing the element its kind: it is still Text.
    QTest::addRow("attributes not a map")
        << QByteArray(R"([{"insert":"a","attributes":"bold"}])") << Indices{0} << QStringLiteral("T");
    // Null attributes count as absent, so nothing is reported.
    QTest::addRow("null attributes") << QByteArray(R"([{"insert":"a","attributes":null}])") << Indices{}
                                     << QStringLiteral("T");
}

void NoteDocumentTest::readsMalformedInput()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<qsizetype>, problemIndices);
    QFETCH(QString, kinds);

    // Kept for the last check, which compares the saved document with this input. Input that is
    // not a list has no elements to keep and skips that check.
    const QJsonValue stored = hl::test::jsonValue(json);
    const auto result = readDocument(stored);

    QList<qsizetype> indices;
    for (const auto &problem : result.problems) {
        QVERIFY(!problem.message.isEmpty());
        indices.append(problem.index);
    }
    QCOMPARE(indices, problemIndices);

    QString readKinds;
    // The letter is picked by the enum's number, so the string depends on Text, Embed and Unknown
    // being 0, 1 and 2. Reordering the enum breaks this test even if reading still works.
    for (const DeltaOperation &operation : result.document.operations())
        readKinds += QStringLiteral("TEU").at(int(operation.kind()));
    QCOMPARE(readKinds, kinds);

    // Saving back what was read keeps every element, understood or not.
    if (stored.isArray())
        QCOMPARE(QJsonValue(result.document.toJson()), stored);
}

void NoteDocumentTest::plainText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("objectReplacement");
    // The same document in the other embed mode, where images show a label instead of the
    // placeholder character.
    QTest::addColumn<QString>("builders");
    QTest::addColumn<qsizetype>("length");

    // Line breaks count as one each: 2 + 1 + 5 + 1 = 9.
    QTest::addRow("text and line breaks")
        << QByteArray(R"([{"insert":"Hi\nthere\n"}])") << QStringLiteral("Hi\nthere\n")
        << QStringLiteral("Hi\nthere\n") << qsizetype(9);
    // Each embed takes one position, so the length is 1 + 1 + 1 + 1 = 4. It follows the
    // placeholder form, not the longer text with the image label, in which the link keeps its
    // placeholder.
    QTest::addRow("embeds")
        << QByteArray(R"([{"insert":"a"},{"insert":{"noteLink":"Plan"}},)"
                      R"({"insert":{"image":"x.png"},"attributes":{"width":10}},{"insert":"\n"}])")
        << QStringLiteral("a\uFFFC\uFFFC\n") << QStringLiteral("a\uFFFC[이미지]\n") << qsizetype(4);
    // Neither the retain nor the stray 7 adds a character, so positions in the text stay those of
    // "ab".
    QTest::addRow("unknown elements take no place")
        << QByteArray(R"([{"retain":2},{"insert":"ab"},7])") << QStringLiteral("ab") << QStringLiteral("ab")
        << qsizetype(2);
    // Lengths are in UTF-16 units, as in QString: two for the emoji and one for the break.
    QTest::addRow("surrogate pair counts two") << QByteArray(R"([{"insert":"😀\n"}])") << QStringLiteral("😀\n")
                                               << QStringLiteral("😀\n") << qsizetype(3);
}

void NoteDocumentTest::plainText()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, objectReplacement);
    QFETCH(QString, builders);
    QFETCH(qsizetype, length);

    const NoteDocument document = documentOf(json);
    QCOMPARE(document.plainText(), objectReplacement);
    QCOMPARE(document.plainText(NoteDocument::EmbedText::Builders), builders);
    QCOMPARE(document.length(), length);
}

void NoteDocumentTest::titleRule_data()
{
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<QString>("title");

    QTest::addRow("first line") << QStringLiteral("Plan\nbody\n") << QStringLiteral("Plan");
    QTest::addRow("blanks around") << QStringLiteral("  \tPlan B \nbody") << QStringLiteral("Plan B");
    // Later lines are not searched: an empty first line gives the fallback even when the body has
    // text.
    QTest::addRow("empty first line") << QStringLiteral("\nbody\n") << QStringLiteral("Untitled");
    // The ideographic space and the no-break space count as white space too.
    QTest::addRow("white-space first line")
        << QStringLiteral(" \t\u3000\u00A0\nbody\n") << QStringLiteral("Untitled");
    QTest::addRow("empty document") << QString() << QStringLiteral("Untitled");
    QTest::addRow("no line break") << QStringLiteral("only line") << QStringLiteral("only line");
    // The placeholder is removed and then the blank behind it is trimmed, so the title starts at
    // the word.
    QTest::addRow("starts with an embed") << QStringLiteral("\uFFFC Plan\n") << QStringLiteral("Plan");
    QTest::addRow("embed alone") << QStringLiteral(" \uFFFC \n") << QStringLiteral("Untitled");
    // Placeholders go from the middle as well, while the blank next to one stays: "Plan", " B"
    // gives "Plan B".
    QTest::addRow("embeds inside and at the end")
        << QStringLiteral("Plan\uFFFC B\uFFFC\n\uFFFC") << QStringLiteral("Plan B");
    // QString::trimmed() does not treat U+FEFF as white space, so trimming has to cover it
    // separately.
    QTest::addRow("byte-order mark is trimmed")
        << QStringLiteral("\uFEFFPlan\uFEFF\n") << QStringLiteral("Plan");
    // The line ends at "\n", which leaves the "\r" at the end of the first line to be trimmed.
    QTest::addRow("carriage return is trimmed") << QStringLiteral("Plan\r\nx") << QStringLiteral("Plan");
    QTest::addRow("inner blanks stay") << QStringLiteral("a   b\n") << QStringLiteral("a   b");
    QTest::addRow("no length limit") << QString(500, u'가') << QString(500, u'가');
}

void NoteDocumentTest::titleRule()
{
    QFETCH(QString, plainText);
    QFETCH(QString, title);
    QCOMPARE(hl::document::titleFromPlainText(plainText), title);
}

// The first line's plain text is the image placeholder followed by " Trip ", which comes down to
// "Trip". The header attribute on the break has no influence on the title.
void NoteDocumentTest::titleOfDocument()
{
    const NoteDocument document =
        documentOf(R"([{"insert":{"image":"https://h/x.png"}},{"insert":" Trip "},)"
                   R"({"insert":"\n","attributes":{"header":1}},{"insert":"Day one\n"}])");
    QCOMPARE(document.title(), QStringLiteral("Trip"));
}

// A new note really contains the word "Undefined" as a level 1 heading, so its title comes from
// its text. That differs from "Untitled", the fallback for a first line without text.
void NoteDocumentTest::newNote()
{
    const QJsonValue expected =
        hl::test::jsonValue(R"([{"insert":"Undefined"},{"insert":"\n","attributes":{"header":1}}])");
    QCOMPARE(QJsonValue(hl::document::newNoteDocument().toJson()), expected);
    QCOMPARE(hl::document::newNoteTitle(), QStringLiteral("Undefined"));
    QCOMPARE(hl::document::newNoteDocument().title(), QStringLiteral("Undefined"));
}

// Comparison text stands for the stored operations, not for what the reader sees: formatting and
// the way text is split both count.
void NoteDocumentTest::comparisonText_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<bool>("equal");

    QTest::addRow("key order does not matter")
        << QByteArray(R"([{"insert":"a","attributes":{"bold":true,"italic":true}}])")
        << QByteArray(R"([{"attributes":{"italic":true,"bold":true},"insert":"a"}])") << true;
    QTest::addRow("formatting differs") << QByteArray(R"([{"insert":"a","attributes":{"bold":true}}])")
                                        << QByteArray(R"([{"insert":"a"}])") << false;
    // Both read "ab", but one operation is not equal to two. Merging such runs is what
    // normalized() does.
    QTest::addRow("same text split differently")
        << QByteArray(R"([{"insert":"ab"}])") << QByteArray(R"([{"insert":"a"},{"insert":"b"}])") << false;
    QTest::addRow("image size differs")
        << QByteArray(R"([{"insert":{"image":"x"},"attributes":{"width":300}}])")
        << QByteArray(R"([{"insert":{"image":"x"},"attributes":{"width":301}}])") << false;
}

void NoteDocumentTest::comparisonText()
{
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    QFETCH(bool, equal);
    QCOMPARE(documentOf(left).comparisonText() == documentOf(right).comparisonText(), equal);
}

// Positions count as in plainText(): one per UTF-16 unit of text and one per embed.
void NoteDocumentTest::imagePosition_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("source");
    QTest::addColumn<qsizetype>("position"); // -1: not found

    // The text takes 0 and 1, the link 2 and "c" 3, which puts the image at 4. The link of the
    // same name at 2 must not match.
    QTest::addRow("after a link and text")
        << QByteArray(
               R"([{"insert":"ab"},{"insert":{"noteLink":"x.png"}},{"insert":"c"},{"insert":{"image":"x.png"}}])")
        << QStringLiteral("x.png") << qsizetype(4);
    // The earlier of two equal images wins, at 1 rather than 3.
    QTest::addRow("first of two equal images")
        << QByteArray(R"([{"insert":"a"},{"insert":{"image":"x"}},{"insert":"b"},{"insert":{"image":"x"}}])")
        << QStringLiteral("x") << qsizetype(1);
    QTest::addRow("other images count one")
        << QByteArray(R"([{"insert":{"image":"y"}},{"insert":{"image":"x"}}])") << QStringLiteral("x")
        << qsizetype(1);
    QTest::addRow("not there") << QByteArray(R"([{"insert":{"image":"y"}}])") << QStringLiteral("x")
                               << qsizetype(-1);
}

void NoteDocumentTest::imagePosition()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, source);
    QFETCH(qsizetype, position);
    QCOMPARE(documentOf(json).imagePosition(source).value_or(-1), position);
}

// Expected rows show the normal form: neighbouring texts of equal format merged, empty texts gone
// and a line break at the end.
void NoteDocumentTest::normalizes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("new note stays")
        << QByteArray(R"([{"insert":"Undefined"},{"insert":"\n","attributes":{"header":1}}])")
        << QByteArray(R"([{"insert":"Undefined"},{"insert":"\n","attributes":{"header":1}}])");
    // Even a document without operations ends in a line break.
    QTest::addRow("empty gets a line break") << QByteArray("[]") << QByteArray(R"([{"insert":"\n"}])");
    // The unformatted "c" stays apart because its attributes differ.
    QTest::addRow("equal formats merge")
        << QByteArray(
               R"([{"insert":"a","attributes":{"bold":true}},{"insert":"b","attributes":{"bold":true}},{"insert":"c\n"}])")
        << QByteArray(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"c\n"}])");
    // With the empty text gone, "a" and "b\n" become neighbours and merge, so dropping and merging
    // have to work together.
    QTest::addRow("empty texts go") << QByteArray(R"([{"insert":"a"},{"insert":""},{"insert":"b\n"}])")
                                    << QByteArray(R"([{"insert":"ab\n"}])");
    // The break cannot join an embed and becomes an operation of its own.
    QTest::addRow("missing final line break")
        << QByteArray(R"([{"insert":"a"},{"insert":{"image":"x"}}])")
        << QByteArray(R"([{"insert":"a"},{"insert":{"image":"x"}},{"insert":"\n"}])");
    QTest::addRow("final break merges into plain text")
        << QByteArray(R"([{"insert":"a"}])") << QByteArray(R"([{"insert":"a\n"}])");
    // The retain takes no place in plain text but still separates "b" from "c"; merging across it
    // would change the order of stored elements.
    QTest::addRow("embeds and unknown elements split texts")
        << QByteArray(
               R"([{"insert":"a"},{"insert":{"noteLink":"P"}},{"insert":"b"},{"retain":1},{"insert":"c\n"}])")
        << QByteArray(
               R"([{"insert":"a"},{"insert":{"noteLink":"P"}},{"insert":"b"},{"retain":1},{"insert":"c\n"}])");
}

void NoteDocumentTest::normalizes()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, expected);
    const NoteDocument once = hl::document::normalized(documentOf(json));
    QCOMPARE(QJsonValue(once.toJson()), hl::test::jsonValue(expected));
    // Normalizing a second time must change nothing, so a document already in normal form stays as
    // it is.
    QCOMPARE(hl::document::normalized(once), once);
}

// Registration makes the class known to the shared test registry, so a new test class needs a line
// like this one.
HL_REGISTER_TEST(NoteDocumentTest);
#include "tst_note_document.moc"
