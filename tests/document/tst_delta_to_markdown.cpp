/*
 * Checks the Markdown written for a note in two ways: against the exact expected text, and by
 * reading it back with Qt's Markdown reader to see whether structure and wording survive. JSON
 * goes through readDocument() to deltaToMarkdown(), and renderedMarkdown() describes the result.
 * The first test covers single features with hand-written rows. The second feeds awkward
 * punctuation through several line kinds and needs no expected Markdown, since the text has to
 * come back unchanged.
 */
#include "document/delta_to_markdown.h"
#include "document/document_reader.h"
#include "json_value.h"
#include "rendered_markdown.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

class DeltaToMarkdownTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void converts_data();
    void converts();
    void keepsPunctuationAsText_data();
    void keepsPunctuationAsText();
};

void DeltaToMarkdownTest::converts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("markdown");
    // How Qt's Markdown reader sees the result: the structure and text the note had.
    QTest::addColumn<QStringList>("rendered");

    // Line formats sit on the line break that ends a line, so header 2 on "\n" applies to the
    // "Title" before it.
    QTest::addRow("heading") << QByteArray(
                                    R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":2}}])")
                             << QStringLiteral("## Title") << QStringList{QStringLiteral("h2|Title")};
    // A single break would make Markdown join both lines into one paragraph, so a blank line goes
    // between them.
    QTest::addRow("lines are paragraphs")
        << QByteArray(R"([{"insert":"One\nTwo\n"}])") << QStringLiteral("One\n\nTwo")
        << QStringList{QStringLiteral("p|One"), QStringLiteral("p|Two")};
    // A line holding just a blank counts as empty too.
    QTest::addRow("empty lines dropped")
        << QByteArray(R"([{"insert":"a\n\n \nb\n"}])") << QStringLiteral("a\n\nb")
        << QStringList{QStringLiteral("p|a"), QStringLiteral("p|b")};
    // An empty QTextDocument still has one block, hence the lone "p|".
    QTest::addRow("empty document") << QByteArray("[]") << QString() << QStringList{QStringLiteral("p|")};
    // Bold covers both runs and stays open while italic opens inside it. The closing `***` ends
    // italic first, then bold.
    QTest::addRow("bold spans runs")
        << QByteArray(R"([{"insert":"ab","attributes":{"bold":true}},)"
                      R"({"insert":"c","attributes":{"bold":true,"italic":true}},{"insert":" d\n"}])")
        << QStringLiteral("**ab*c*** d") << QStringList{QStringLiteral("p|{b}ab{bi}c{} d")};
    // A marker next to a blank on its inner side neither opens nor closes emphasis, so the blanks
    // of " a " move outside. The two blanks after x come from "x " and " a ".
    QTest::addRow("markers keep off blanks")
        << QByteArray(R"([{"insert":"x "},{"insert":" a ","attributes":{"italic":true}},{"insert":"b\n"}])")
        << QStringLiteral("x  *a* b") << QStringList{QStringLiteral("p|x  {i}a{} b")};
    // A closing marker that follows punctuation and stands before a letter does not close. The
    // full stop therefore leaves the bold, and " (" leaves the italic, the blank going along with
    // the parenthesis.
    QTest::addRow("punctuation before a closing marker")
        << QByteArray(
               R"([{"insert":"end.","attributes":{"bold":true}},{"insert":"next (","attributes":{"italic":true}},{"insert":"x\n"}])")
        << QStringLiteral("**end**.*next* (x") << QStringList{QStringLiteral("p|{b}end{}.{i}next{} (x")};
    // The mirrored case: `**(` right after a letter does not open, so "(" goes before the marker.
    // The ")" before z moves out for the closing rule, leaving y alone in bold.
    QTest::addRow("punctuation after a letter before an opening marker")
        << QByteArray(R"j([{"insert":"x"},{"insert":"(y)","attributes":{"bold":true}},{"insert":"z\n"}])j")
        << QStringLiteral("x(**y**)z") << QStringList{QStringLiteral("p|x({b}y{})z")};
    // The opening quotation mark may stay inside because the line starts there. The closing one
    // has to leave, as a letter follows it directly.
    QTest::addRow("quoted bold before a particle")
        << QByteArray(R"([{"insert":"“인용”","attributes":{"bold":true}},{"insert":"이라고\n"}])")
        << QStringLiteral("**“인용**”이라고") << QStringList{QStringLiteral("p|{b}“인용{}”이라고")};
    // Code holding a backtick needs a longer delimiter, here two backticks around a`b.
    QTest::addRow("strike and code") << QByteArray(
                                            R"([{"insert":"x","attributes":{"strike":true}},{"insert":" "},)"
                                            R"({"insert":"a`b","attributes":{"code":true}},{"insert":"\n"}])")
                                     << QStringLiteral("~~x~~ ``a`b``")
                                     << QStringList{QStringLiteral("p|{s}x{} {c}a`b")};
    // Angle brackets around the target keep the parentheses in "a(1)" from ending the link early.
    QTest::addRow("link")
        << QByteArray(
               R"j([{"insert":"see "},{"insert":"the site","attributes":{"link":"https://e.com/a(1)"}},{"insert":"\n"}])j")
        << QStringLiteral("see [the site](<https://e.com/a(1)>)")
        << QStringList{QStringLiteral("p|see {l:https://e.com/a(1)}the site")};
    // Only what could start markup is escaped: "(z)" needs nothing once its brackets are, and ">"
    // is harmless away from a line start. The JSON holds one backslash in a\b, the Markdown two,
    // and the rendered text one again.
    QTest::addRow("markup characters stay text")
        << QByteArray(R"([{"insert":"*not* _x_ [y](z) <b> `c` ~~d~~ a\\b\n"}])")
        << QStringLiteral("\\*not\\* \\_x\\_ \\[y\\](z) \\<b> \\`c\\` \\~\\~d\\~\\~ a\\\\b")
        << QStringList{QStringLiteral("p|*not* _x_ [y](z) <b> `c` ~~d~~ a\\b")};
    // The "&" in AT&T starts no entity and stays bare, while "&amp;" and "&#65;" would be decoded
    // without the backslash.
    QTest::addRow("entities stay text")
        << QByteArray(R"([{"insert":"AT&T &amp; &#65;\n"}])") << QStringLiteral("AT&T \\&amp; \\&#65;")
        << QStringList{QStringLiteral("p|AT&T &amp; &#65;")};
    // Each marker is escaped at its line start alone. The three blanks before f are dropped, as
    // Markdown does not keep them at the start of a paragraph.
    QTest::addRow("line starts that look like blocks")
        << QByteArray(R"([{"insert":"- a\n1. b\n# c\n> d\n+ e\n   f\n"}])")
        << QStringLiteral("\\- a\n\n1\\. b\n\n\\# c\n\n\\> d\n\n\\+ e\n\nf")
        << QStringList{QStringLiteral("p|- a"), QStringLiteral("p|1. b"), QStringLiteral("p|# c"),
                       QStringLiteral("p|> d"), QStringLiteral("p|+ e"),  QStringLiteral("p|f")};
    // Markdown takes a carriage return as a line ending, which would put "#" and "-" at line
    // starts. Written as blanks, they keep everything in one paragraph.
    QTest::addRow("carriage return starts no block")
        << QByteArray(R"([{"insert":"a\r# b\r- c\n"}])") << QStringLiteral("a # b - c")
        << QStringList{QStringLiteral("p|a # b - c")};
    // List lines follow each other without blank lines, even where the kind changes, and
    // consecutive ordered items count up from 1.
    QTest::addRow("lists") << QByteArray(
                                  R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                                  R"({"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                                  R"({"insert":"two"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                                  R"({"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},)"
                                  R"({"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked"}}])")
                           << QStringLiteral("- a\n1. one\n2. two\n- [x] done\n- [ ] todo")
                           << QStringList{QStringLiteral("bullet|a"), QStringLiteral("ordered|one"),
                                          QStringLiteral("ordered|two"), QStringLiteral("checked|done"),
                                          QStringLiteral("unchecked|todo")};
    // One indent level is four blanks, enough to fall inside the "1. " item. The outer numbering
    // goes on with 2 after the nested bullet, and ">" in the rendered kind shows the depth.
    QTest::addRow("nested list")
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                      R"({"insert":"b"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
                      R"({"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}}])")
        << QStringLiteral("1. a\n    - b\n2. c")
        << QStringList{QStringLiteral("ordered|a"), QStringLiteral(">bullet|b"), QStringLiteral("ordered|c")};
    // Item text is a line start of its own: without the escape, "1. x" would open an ordered list
    // inside the bullet.
    QTest::addRow("list item that looks ordered")
        << QByteArray(R"([{"insert":"1. x"},{"insert":"\n","attributes":{"list":"bullet"}}])")
        << QStringLiteral("- 1\\. x") << QStringList{QStringLiteral("bullet|1. x")};
    // The bare ">" between the lines keeps them separate paragraphs of one quote. The blank line
    // before "after" ends the quote; otherwise Markdown would pull that line into it.
    QTest::addRow("quote lines")
        << QByteArray(
               R"([{"insert":"a"},{"insert":"\n","attributes":{"blockquote":true}},)"
               R"({"insert":"b"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"after\n"}])")
        << QStringLiteral("> a\n>\n> b\n\nafter")
        << QStringList{QStringLiteral("quote|a"), QStringLiteral("quote|b"), QStringLiteral("p|after")};
    // Neighbouring code lines share one fence, which must be longer than the longest backtick run
    // inside: three there, so four here. The text is not escaped, and its indentation stays.
    QTest::addRow("code block keeps its text")
        << QByteArray(R"([{"insert":"int *a;"},{"insert":"\n","attributes":{"code-block":true}},)"
                      R"({"insert":"  b = ```x```;"},{"insert":"\n","attributes":{"code-block":true}}])")
        << QStringLiteral("````\nint *a;\n  b = ```x```;\n````")
        << QStringList{QStringLiteral("code|int *a;"), QStringLiteral("code|  b = ```x```;")};
    // Link embeds become their names, escaped like other text, while the image turns into Markdown
    // image syntax. Its width has no counterpart there and is lost.
    QTest::addRow("embeds as readable text")
        << QByteArray(
               R"([{"insert":"See "},{"insert":{"noteLink":"Plan"}},{"insert":", "},)"
               R"({"insert":{"canvasLink":"Board"}},{"insert":" and "},{"insert":{"pdfLink":"a_b.pdf"}},)"
               R"({"insert":" "},{"insert":{"image":"https://h/x.png"},"attributes":{"width":120}},{"insert":"\n"}])")
        << QStringLiteral("See Plan, Board and a\\_b.pdf ![이미지](https://h/x.png)")
        << QStringList{QStringLiteral("p|See Plan, Board and a_b.pdf {img:https://h/x.png}")};
    // A name made of blanks cannot carry bold, so the marker closes after "a" and both blanks
    // follow it.
    QTest::addRow("link to a blank name")
        << QByteArray(
               R"([{"insert":"a","attributes":{"bold":true}},{"insert":{"noteLink":"  "},"attributes":{"bold":true}},{"insert":"b\n"}])")
        << QStringLiteral("**a**  b") << QStringList{QStringLiteral("p|{b}a{}  b")};
    QTest::addRow("formats without markdown dropped")
        << QByteArray(R"([{"insert":"u","attributes":{"underline":true,"color":"#ff0000"}},)"
                      R"({"insert":"\n","attributes":{"align":"center"}}])")
        << QStringLiteral("u") << QStringList{QStringLiteral("p|u")};
    // An embed of an unknown kind adds neither text nor an extra paragraph after the last break.
    QTest::addRow("unknown elements skipped")
        << QByteArray(R"([{"retain":1},7,{"insert":"x\n"},{"insert":{"video":"v"}}])") << QStringLiteral("x")
        << QStringList{QStringLiteral("p|x")};
    // Text after the final break still counts as a line.
    QTest::addRow("last line without break")
        << QByteArray(R"([{"insert":"a\nb"}])") << QStringLiteral("a\n\nb")
        << QStringList{QStringLiteral("p|a"), QStringLiteral("p|b")};
    QTest::addRow("korean heading")
        << QByteArray(
               R"([{"insert":"회의록"},{"insert":"\n","attributes":{"header":1}},{"insert":"내용\n"}])")
        << QStringLiteral("# 회의록\n\n내용")
        << QStringList{QStringLiteral("h1|회의록"), QStringLiteral("p|내용")};
}

void DeltaToMarkdownTest::converts()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, markdown);
    QFETCH(QStringList, rendered);

    const auto document = hl::document::readDocument(hl::test::jsonValue(json)).document;
    const QString written = hl::document::deltaToMarkdown(document);
    // The exact text comes first, so a change in the writer shows up as a Markdown difference
    // before Qt's reading of it is compared.
    QCOMPARE(written, markdown);
    QCOMPARE(hl::test::renderedMarkdown(written), rendered);
}

void DeltaToMarkdownTest::keepsPunctuationAsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("lineAttributes");

    // An empty attribute map stands for a line without any line format.
    const QJsonObject paragraph;
    const QJsonObject bullet{{QStringLiteral("list"), QStringLiteral("bullet")}};
    const QJsonObject heading{{QStringLiteral("header"), 3}};
    const QJsonObject quote{{QStringLiteral("blockquote"), true}};
    QString ascii;
    // Runs from "!" (0x21) to "~" (0x7e), 94 characters; without the 62 letters and digits, 32
    // punctuation characters remain.
    for (char16_t c = 0x21; c < 0x7f; ++c) {
        if (!QChar(c).isLetterOrNumber())
            ascii += QChar(c);
    }
    // Each of the ten texts runs in four line kinds, 40 rows in all, because what needs escaping
    // depends on where the line starts. The kind in the row name keeps the names distinct.
    for (const auto &[name, attributes] : {std::pair{"paragraph", paragraph}, std::pair{"bullet", bullet},
                                           std::pair{"heading", heading}, std::pair{"quote", quote}}) {
        QTest::addRow("%s: all ASCII punctuation", name) << ascii << attributes;
        // Alone on a line, three stars or three dashes would become a horizontal rule and the text
        // would vanish.
        QTest::addRow("%s: rules", name) << QStringLiteral("***") << attributes;
        QTest::addRow("%s: dashes", name) << QStringLiteral("---") << attributes;
        // Markdown accepts ")" as well as "." after the number of an ordered item.
        QTest::addRow("%s: closing parenthesis number", name) << QStringLiteral("1) one") << attributes;
        QTest::addRow("%s: year", name) << QStringLiteral("2024. year") << attributes;
        QTest::addRow("%s: fences", name) << QStringLiteral("~~~ ```") << attributes;
        QTest::addRow("%s: html", name) << QStringLiteral("<div>x</div> <!-- c -->") << attributes;
        QTest::addRow("%s: autolink", name) << QStringLiteral("<https://e.com> <x> </x>") << attributes;
        // Stars inside a word can open emphasis, while underscores there do not; both have to read
        // back the same.
        QTest::addRow("%s: intraword", name) << QStringLiteral("a*b*c snake_case_name") << attributes;
        // The text is two backslashes, a star, a blank and a last backslash, so escapes have to be
        // escaped themselves, also at the end of the line.
        QTest::addRow("%s: backslashes", name) << QStringLiteral("\\\\* \\") << attributes;
    }
}

void DeltaToMarkdownTest::keepsPunctuationAsText()
{
    QFETCH(QString, text);
    QFETCH(QJsonObject, lineAttributes);

    // Built as a note stores it: the text first, then the line break that carries the line's
    // attributes.
    const QJsonArray json{QJsonObject{{QStringLiteral("insert"), text}},
                          QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                                      {QStringLiteral("attributes"), lineAttributes}}};
    const QString markdown = hl::document::deltaToMarkdown(hl::document::readDocument(json).document);
    const QStringList rendered = hl::test::renderedMarkdown(markdown);
    // Text taken for a block marker may split into several blocks or none. QCOMPARE leaves the
    // function on failure, so front() is not reached with an empty list.
    QCOMPARE(rendered.size(), 1);
    // Takes everything after the first "|", including later ones, since the punctuation text holds
    // a "|" of its own. A stray format mark such as "{b}" would make the comparison fail.
    QCOMPARE(rendered.front().section(u'|', 1), text);
}

HL_REGISTER_TEST(DeltaToMarkdownTest);
#include "tst_delta_to_markdown.moc"
