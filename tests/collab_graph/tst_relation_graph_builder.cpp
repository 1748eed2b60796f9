/*
 * Checks the functions that turn models into plain results: graph vertices and edges, search hits,
 * previews, donation URLs, link checks and vertex positions. Small helpers make models with fixed
 * ids and times, Workspace combines them into one sample whose order the expected lists repeat,
 * and two more helpers flatten a built graph into strings that compare in one step. Table tests
 * come in pairs: the slot ending in _data fills the rows, and QtTest runs its partner once for
 * each row. The layout tests instead call step() many times on one ForceLayout and look at where
 * its vertices end up.
 */
#include "base/error/app_exception.h"
#include "features/accounts/view_models/donation_link.h"
#include "features/collab/view_models/force_layout.h"
#include "features/collab/view_models/note_preview_text.h"
#include "features/collab/view_models/note_text_search.h"
#include "features/collab/view_models/relation_graph_builder.h"
#include "features/notes/models/searchable_item.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::CanvasModel;
using hl::GraphData;
using hl::GraphFilter;
using hl::NoteModel;
using hl::NoteRelationModel;
using hl::RelationGraphBuilder;

namespace {

// One text operation of a note's content. The attributes key is left out when there are none, so
// plain text carries no empty object.
QJsonObject text(const QString &insert, const QJsonObject &attributes = {})
{
    QJsonObject operation{{QStringLiteral("insert"), insert}};
    if (!attributes.isEmpty())
        operation.insert(QStringLiteral("attributes"), attributes);
    return operation;
}

NoteModel note(const QString &id, const QString &title, const QJsonArray &content)
{
    NoteModel result;
    result.id = id;
    result.title = title;
    result.content = content;
    result.creatorId = QStringLiteral("u1");
    // A fixed moment in UTC, so that the expected time texts can be worked out independently of
    // the clock.
    result.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    return result;
}

CanvasModel canvas(const QString &id, const QString &title)
{
    CanvasModel result;
    result.id = id;
    result.title = title;
    result.creatorId = QStringLiteral("u1");
    return result;
}

NoteRelationModel relation(const QString &source, const QString &target)
{
    NoteRelationModel result;
    result.sourceNoteId = source;
    result.targetNoteId = target;
    result.creatorId = QStringLiteral("u1");
    return result;
}

// Two notes titled "Plan", a canvas titled "Plan" too, a note linking to a canvas, two PDFs (one
// without a creation time), a link to a deleted note and one from a note that is not in the list.
struct Workspace
{
    // The order fixes the vertex positions that the tests use: n1, n2 and n3 are 0 to 2, c1 and c2
    // are 3 and 4, p1 and p2 are 5 and 6. The bold attribute on n1 is there for the search that
    // must not find it.
    QList<NoteModel> notes{
        note(QStringLiteral("n1"), QStringLiteral("Plan"),
             {text(QStringLiteral("Buy seeds\n"), {{QStringLiteral("bold"), true}})}),
        note(QStringLiteral("n2"), QStringLiteral("Plan"), {text(QStringLiteral("Water the garden\n"))}),
        note(QStringLiteral("n3"), QStringLiteral("Ideas"), {text(QStringLiteral("A greenhouse\n"))}),
    };
    QList<CanvasModel> canvases{canvas(QStringLiteral("c1"), QStringLiteral("Plan")),
                                canvas(QStringLiteral("c2"), QStringLiteral("Sketch"))};
    // Only p1 has a creation time; p2 covers the fallback text.
    QList<QJsonObject> pdfs{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                    {QStringLiteral("file_name"), QStringLiteral("Report.pdf")},
                    {QStringLiteral("created_at"), QStringLiteral("2026-04-02T10:15:00Z")}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("p2")},
                    {QStringLiteral("file_name"), QStringLiteral("Manual.pdf")}},
    };
    // The first four become edges in this order when nothing is filtered. The fifth has a target
    // that does not exist and gives no edge; the sixth has an unknown source, which gives no edge
    // either but prints a line.
    QList<NoteRelationModel> relations{
        relation(QStringLiteral("n1"), QStringLiteral("n2")),
        relation(QStringLiteral("n2"), QStringLiteral("c1")),
        relation(QStringLiteral("n3"), QStringLiteral("p1")),
        relation(QStringLiteral("n3"), QStringLiteral("n1")),
        relation(QStringLiteral("n1"), QStringLiteral("deleted-note")),
        relation(QStringLiteral("ghost"), QStringLiteral("n3")),
    };

    GraphData build(const GraphFilter &filter) const
    {
        // Uses a new builder for each call, so no state passes from one build to the next.
        return RelationGraphBuilder(notes, canvases, pdfs).build(relations, filter);
    }
};

QStringList builtVertexIds(const GraphData &graph)
{
    QStringList ids;
    for (const hl::GraphVertex &vertex : graph.vertices)
        ids.append(vertex.id);
    return ids;
}

// Writes an edge as source, target and name, such as "n1>n2 note_to_note", so a failed comparison
// shows which edge differs.
QStringList edgeTexts(const GraphData &graph)
{
    QStringList texts;
    for (const hl::GraphEdge &edge : graph.edges)
        texts.append(edge.srcId + u'>' + edge.dstId + u' ' + edge.edgeName);
    return texts;
}

// The switches are positional, in the order notes, canvases, PDFs, and default to on, so a row
// names them just up to the one it turns off.
GraphFilter filterOf(const QString &search, bool notes = true, bool canvases = true, bool pdfs = true)
{
    GraphFilter filter;
    filter.searchText = search;
    filter.notes = notes;
    filter.canvases = canvases;
    filter.pdfs = pdfs;
    return filter;
}

} // namespace

// The relation graph's data, the pickers' entries and texts, the donation address and the layout,
// all without widgets.
class RelationGraphBuilderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buildsVerticesAndEdges_data()
    {
        // The column names must match the variables fetched with QFETCH in the partner slot, and
        // the values of a row must follow the order of the columns.
        QTest::addColumn<GraphFilter>("filter");
        QTest::addColumn<QStringList>("vertices");
        QTest::addColumn<QStringList>("edges");

        // The first four relations of Workspace in their stored order; the two with a missing end
        // are absent.
        const QStringList allEdges{QStringLiteral("n1>n2 note_to_note"),
                                   QStringLiteral("n2>c1 note_to_canvas"),
                                   QStringLiteral("n3>p1 note_to_pdf"), QStringLiteral("n3>n1 note_to_note")};
        // n1, n2 and c1 are all titled "Plan" and stay three vertices, so vertices are told apart
        // by id and not by title.
        QTest::addRow("one title, three items, three vertices")
            << filterOf({}) << QStringList{"n1", "n2", "n3", "c1", "c2", "p1", "p2"} << allEdges;
        // Every link in the sample starts at a note, so hiding the notes removes each edge's
        // source.
        QTest::addRow("notes off: no edge at all")
            << filterOf({}, false) << QStringList{"c1", "c2", "p1", "p2"} << QStringList{};
        QTest::addRow("canvases off: the canvas link goes")
            << filterOf({}, true, false) << QStringList{"n1", "n2", "n3", "p1", "p2"}
            << QStringList{"n1>n2 note_to_note", "n3>p1 note_to_pdf", "n3>n1 note_to_note"};
        QTest::addRow("pdfs off: the pdf link goes")
            << filterOf({}, true, true, false) << QStringList{"n1", "n2", "n3", "c1", "c2"}
            << QStringList{"n1>n2 note_to_note", "n2>c1 note_to_canvas", "n3>n1 note_to_note"};
        // Only n2 has the word in its text. Its links to n1 and c1 go because the other end is
        // hidden.
        QTest::addRow("search by a note's words")
            << filterOf(QStringLiteral("GARDEN")) << QStringList{"n2"} << QStringList{};
        QTest::addRow("search never matches operation keys")
            << filterOf(QStringLiteral("insert")) << QStringList{} << QStringList{};
        // The attribute does exist on the text of n1, so a search through the raw JSON would find
        // that note.
        QTest::addRow("search never matches attribute names")
            << filterOf(QStringLiteral("bold")) << QStringList{} << QStringList{};
        // The link from n3 to p1 has its target on show, but n3 matches nothing, and an edge needs
        // both ends.
        QTest::addRow("source filtered out, target shown: no edge")
            << filterOf(QStringLiteral("report")) << QStringList{"p1"} << QStringList{};
        // Of the four edges two survive: n3 does not match, which takes away its links to p1 and
        // n1.
        QTest::addRow("search by title reaches all kinds")
            << filterOf(QStringLiteral("plan")) << QStringList{"n1", "n2", "c1"}
            << QStringList{"n1>n2 note_to_note", "n2>c1 note_to_canvas"};
        QTest::addRow("pdf by file name")
            << filterOf(QStringLiteral("manual")) << QStringList{"p2"} << QStringList{};
    }

    void buildsVerticesAndEdges()
    {
        QFETCH(GraphFilter, filter);
        QFETCH(QStringList, vertices);
        QFETCH(QStringList, edges);
        const GraphData graph = Workspace().build(filter);
        // Both comparisons include the order, so a change in the order of building fails the test
        // too.
        QCOMPARE(builtVertexIds(graph), vertices);
        QCOMPARE(edgeTexts(graph), edges);
    }

    void verticesCarryTheirOwnTitleKindAndTime()
    {
        const GraphData graph = Workspace().build(GraphFilter());
        // Positions 0 and 1 are the two notes of one title, and position 3 is the first canvas.
        QCOMPARE(graph.vertices.at(0).title, QStringLiteral("Plan"));
        QCOMPARE(graph.vertices.at(1).title, QStringLiteral("Plan"));
        QCOMPARE(graph.vertices.at(3).type, QStringLiteral("canvas"));
        // A vertex holds its time as text in local time. The expected text goes through the same
        // conversion, so the test holds in any time zone.
        QCOMPARE(graph.vertices.at(0).createdAt, QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC)
                                                     .toLocalTime()
                                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // The PDF row has its time as an ISO string; the Z at its end marks it as UTC, so 10:15 is
        // converted to local time as well.
        QCOMPARE(graph.vertices.at(5).createdAt, QDateTime(QDate(2026, 4, 2), QTime(10, 15), Qt::UTC)
                                                     .toLocalTime()
                                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // A PDF row without a creation time.
        QCOMPARE(graph.vertices.at(6).createdAt, QStringLiteral("Unknown"));
    }

    void aLinkFromAnUnknownNoteIsPrintedAndSkipped()
    {
        // Must exist before the build, since it is the build that prints.
        hl::test::ConsoleCapture console;
        const GraphData graph = Workspace().build(GraphFilter());
        const QStringList lines = console.lines();
        // One line for two faulty links: the unknown source is reported, while the link to the
        // deleted note is dropped silently.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Relation processing error: ")),
                 qPrintable(lines.first()));
        QVERIFY(lines.first().contains(QStringLiteral("ghost")));
        // The faulty link does not end the loop over the relations; the four good ones still give
        // their edges.
        QCOMPARE(graph.edges.size(), 4);
    }

    void searchOverlayMatchesTextOnly_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::addRow("a word of the text") << QStringLiteral("seeds") << QStringList{"Plan"};
        QTest::addRow("a title, any case") << QStringLiteral("IDEAS") << QStringList{"Ideas"};
        QTest::addRow("operation key") << QStringLiteral("insert") << QStringList{};
        QTest::addRow("attribute") << QStringLiteral("attributes") << QStringList{};
        // Unlike the graph's filter, where an empty search lets everything through, an empty or
        // blank search finds nothing here.
        QTest::addRow("empty") << QString() << QStringList{};
        QTest::addRow("blank") << QStringLiteral("  ") << QStringList{};
    }

    void searchOverlayMatchesTextOnly()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        QStringList found;
        for (const NoteModel &match : hl::notesMatchingText(Workspace().notes, search))
            found.append(match.title);
        // The hits are compared by title. "seeds" gives one "Plan" although two notes bear that
        // title, because the word stands in the text of n1 alone.
        QCOMPARE(found, titles);
    }

    void previewIsCutAfterEightyCharacters_data()
    {
        QTest::addColumn<QJsonArray>("content");
        QTest::addColumn<QString>("preview");
        const QString eighty(80, u'가');
        // Exactly 80 characters stay whole, and the closing line feed neither counts towards the
        // limit nor leaves a blank.
        QTest::addRow("80 whole") << QJsonArray{text(eighty + u'\n')} << eighty;
        // The 81st character is dropped and three dots follow, so the preview is 83 characters
        // long.
        QTest::addRow("81 cut") << QJsonArray{text(eighty + QStringLiteral("나\n"))}
                                << eighty + QStringLiteral("...");
        // The three line feeds after "one" shrink to one blank, the picture is passed over, and
        // the line feed before "three" gives the second blank; the one at the end is trimmed.
        QTest::addRow("pictures add nothing, line feeds become one blank")
            << QJsonArray{text(QStringLiteral("one\n\n\ntwo")),
                          QJsonObject{{QStringLiteral("insert"),
                                       QJsonObject{{QStringLiteral("image"), QStringLiteral("a.png")}}}},
                          text(QStringLiteral("\nthree\n"))}
            << QStringLiteral("one two three");
        // Makes an embedded link: the insert value is an object, not a string, with the link's
        // kind as its key and the name to show as its value.
        const auto link = [](const char *type, const QString &name) {
            return QJsonObject{{QStringLiteral("insert"), QJsonObject{{QString::fromLatin1(type), name}}}};
        };
        // The blanks around the name come from the neighbouring text operations; the link adds
        // just its name.
        QTest::addRow("a link reads as its name")
            << QJsonArray{text(QStringLiteral("See also ")), link("noteLink", QStringLiteral("회의록")),
                          text(QStringLiteral(" for details\n"))}
            << QStringLiteral("See also 회의록 for details");
        QTest::addRow("canvas and PDF links too")
            << QJsonArray{link("canvasLink", QStringLiteral("구조도")), text(QStringLiteral(" and ")),
                          link("pdfLink", QStringLiteral("report.pdf")), text(QStringLiteral("\n"))}
            << QStringLiteral("구조도 and report.pdf");
    }

    void previewIsCutAfterEightyCharacters()
    {
        QFETCH(QJsonArray, content);
        QFETCH(QString, preview);
        QCOMPARE(hl::notePreviewText(content), preview);
    }

    void previewOfContentThatIsNoDocumentIsEmpty()
    {
        // Content is expected to be an array of operations, so a bare string gives an empty
        // preview, not its own text.
        QCOMPARE(hl::notePreviewText(QJsonValue(QStringLiteral("plain"))), QString());
    }

    void donationAddressEncodesTheName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addRow("plain") << "https://coffee.example/"
                               << "kim"
                               << "https://coffee.example/kim";
        // The missing slash is added between base and name, so "u" remains a segment of its own
        // instead of being replaced by or joined to the name.
        QTest::addRow("base without slash") << "https://coffee.example/u"
                                            << "kim"
                                            << "https://coffee.example/u/kim";
        // The slashes in the name become %2F, so the dots do not form a segment of their own and
        // cannot lead up the path.
        QTest::addRow("slash and dots stay in the segment") << "https://coffee.example/"
                                                            << "../admin/x"
                                                            << "https://coffee.example/..%2Fadmin%2Fx";
        // Unencoded, the question mark would begin a query and the hash a fragment; as %3F and %23
        // they stay part of the name.
        QTest::addRow("query and fragment") << "https://coffee.example/"
                                            << "a?b=1#c"
                                            << "https://coffee.example/a%3Fb%3D1%23c";
        // The name is encoded as UTF-8: the first syllable takes the three bytes EA B9 80, and the
        // blank becomes %20 rather than a plus sign.
        QTest::addRow("blank and Hangul") << "https://coffee.example/"
                                          << "김 철수"
                                          << "https://coffee.example/%EA%B9%80%20%EC%B2%A0%EC%88%98";
        // Before an at sign a URL can hold user data, with the host after it. Encoded as %40 it is
        // an ordinary character of the path.
        QTest::addRow("host takeover") << "https://coffee.example/"
                                       << "@evil.example"
                                       << "https://coffee.example/%40evil.example";
        // A name of blanks alone counts as no name and gives an empty URL, not the bare base
        // address.
        QTest::addRow("no name") << "https://coffee.example/"
                                 << "  "
                                 << "";
    }

    void donationAddressEncodesTheName()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, url);
        const QUrl made = hl::donationPageUrl(QUrl(base), name);
        // The fully encoded form is compared because other forms of toString() may decode some
        // escapes and hide a difference.
        QCOMPARE(made.toString(QUrl::FullyEncoded), url);
        // The empty URL of the row without a name has no host to compare.
        if (!url.isEmpty())
            QCOMPARE(made.host(), QStringLiteral("coffee.example"));
    }

    void onlyWebAndMailLinksOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        // The three accepted rows and the three refused ones differ in their scheme, which is what
        // decides.
        QTest::addRow("https") << "https://a.example/x" << true;
        QTest::addRow("http") << "http://a.example/x" << true;
        QTest::addRow("mailto") << "mailto:kim@example.com" << true;
        QTest::addRow("file") << "file:///etc/passwd" << false;
        QTest::addRow("javascript") << "javascript:alert(1)" << false;
        QTest::addRow("custom scheme") << "hearthloom://open" << false;
    }

    void onlyWebAndMailLinksOpen()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(hl::isOpenableLink(QUrl(link)), opens);
    }

    void pickerEntriesNeedTheirIds()
    {
        const Workspace workspace;
        QCOMPARE(
            hl::SearchableItem::fromPdf(workspace.pdfs.first()),
            (hl::SearchableItem{QStringLiteral("p1"), QStringLiteral("Report.pdf"), QStringLiteral("pdf")}));
        // The id is the number 7 and not a string. It is refused with an exception rather than
        // converted or left empty.
        QVERIFY_THROWS_EXCEPTION(
            hl::AppException,
            hl::SearchableItem::fromPdf(QJsonObject{{QStringLiteral("id"), 7},
                                                    {QStringLiteral("file_name"), QStringLiteral("x.pdf")}}));
        NoteModel unsaved = workspace.notes.first();
        // Works on a copy, so the sample keeps its id; a note without one cannot become an entry.
        unsaved.id.reset();
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::SearchableItem::fromNote(unsaved));
    }

    void layoutKeepsKnownVerticesAndHoldsThePinnedOne()
    {
        hl::ForceLayout layout;
        // Edges are pairs of positions in the id list: here a to b and b to c.
        layout.setGraph({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {{0, 1}, {1, 2}});
        // Lets the vertices move first, so that keeping their places is not the same as getting
        // the starting places again.
        for (int i = 0; i < 50; ++i)
            layout.step();
        // Saved by value, because the rebuild below gives the positions new meanings.
        const QPointF a = layout.position(0);
        const QPointF c = layout.position(2);

        // A rebuild without "b" and with a new "d": "a" and "c" stay where they were.
        layout.setGraph({QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("a")}, {{2, 1}});
        QCOMPARE(layout.position(0), c);
        QCOMPARE(layout.position(2), a);

        // Position 2 is a. Its edge to the new d would pull on it during the steps that follow, so
        // staying put shows that the pin holds.
        layout.setPinned(2);
        for (int i = 0; i < 20; ++i)
            layout.step();
        QCOMPARE(layout.position(2), a);
    }

    void springsPullLinkedVerticesTowardsTheirRestLength()
    {
        hl::ForceLayout layout;
        layout.setGraph({QStringLiteral("a"), QStringLiteral("b")}, {{0, 1}});
        // The two start 1200 apart, far beyond the rest length, so the spring has to draw them
        // together.
        layout.setPosition(0, QPointF(-600, 0));
        layout.setPosition(1, QPointF(600, 0));
        // A generous number of steps, so the check looks at the settled distance and not at one on
        // the way.
        for (int i = 0; i < 3000; ++i)
            layout.step();
        const qreal distance = QLineF(layout.position(0), layout.position(1)).length();
        // Each end has one edge: rest length 152.
        QVERIFY2(distance > 100 && distance < 200, qPrintable(QString::number(distance)));
        // The rest length grows with its argument: 120 at zero and 36 more at three.
        QCOMPARE(hl::ForceLayout::restLength(0), 120.0);
        QCOMPARE(hl::ForceLayout::restLength(3), 156.0);
    }
};

HL_REGISTER_TEST(RelationGraphBuilderTest);
#include "tst_relation_graph_builder.moc"
