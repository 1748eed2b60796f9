/*
 * Pins down how the HTML wrapper parses, queries and edits a document. The query tests run a
 * selector over a small page and compare the nodes found, written as short labels, with a list in
 * document order. The others walk from a parsed document to single nodes and check their text,
 * kinds and attributes, or change the tree and compare its serialized form. Several of them also
 * fix what is null or absent, and which selectors throw.
 */
#include "support/test_registry.h"
#include "web/html/html_document.h"
#include "web/html/html_selector_error.h"

#include <QTest>

using hl::web::HtmlDocument;
using hl::web::HtmlNode;

namespace {

// Turns nodes into labels that are easy to compare: a td with id b becomes "td#b", and a node
// without an id is its tag name alone.
QStringList tagsOf(const QList<HtmlNode> &nodes)
{
    QStringList tags;
    for (const HtmlNode &node : nodes)
        tags << node.tagName() + (node.id().isEmpty() ? QString() : u'#' + node.id());
    return tags;
}

} // namespace

class HtmlDocumentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selectorsFindDescendantsInDocumentOrder_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QStringList>("found");

        const QString table = QStringLiteral(
            "<table id=o><tr><th id=a>h</th><td id=b>d</td></tr><tr><td id=c><table id=i><tr><th id=d>x</th>"
            "</tr></table></td></tr></table>");
        // The selector names td before th, yet th#a comes first. Results follow the place in the
        // page, not the order of the selector list, and td#c precedes th#d, which lies inside it.
        QTest::addRow("a list of selectors keeps document order")
            << table << "td, th" << QStringList{"th#a", "td#b", "td#c", "th#d"};
        // Only the inner table has a table above it, so the outer one is not found.
        QTest::addRow("descendant combinator") << table << "table table" << QStringList{"table#i"};
        QTest::addRow("attribute value")
            << "<head><meta name=x id=m1><meta property=\"og:title\" content=T id=m2></head>"
            << "meta[property=\"og:title\"]" << QStringList{"meta#m2"};
        // A class is matched as a whole word: the second div has the class content, which is only
        // part of post-content.
        QTest::addRow("class among several")
            << "<div class='a post-content b' id=p></div><div class=content id=q></div>"
            << ".post-content" << QStringList{"div#p"};
        QTest::addRow("id") << "<p id=content>x</p>"
                            << "#content" << QStringList{"p#content"};
        QTest::addRow("nothing") << "<p>x</p>"
                                 << "article" << QStringList{};
    }

    void selectorsFindDescendantsInDocumentOrder()
    {
        QFETCH(QString, html);
        QFETCH(QString, selector);
        QFETCH(QStringList, found);
        QCOMPARE(tagsOf(HtmlDocument::parse(html).querySelectorAll(selector)), found);
    }

    void scopedQueriesLeaveTheScopeOut()
    {
        // The outer div would match "div" as well, but a query started from a node looks only
        // below that node.
        const HtmlDocument document = HtmlDocument::parse(QStringLiteral("<div id=a><div id=b></div></div>"));
        const HtmlNode outer = document.querySelector(QStringLiteral("#a"));
        QCOMPARE(tagsOf(outer.querySelectorAll(QStringLiteral("div"))), QStringList{"div#b"});
    }

    void badSelectorThrows_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addRow("empty") << "";
        QTest::addRow("stray hashes") << "##";
        QTest::addRow("unknown pseudo-class") << ":foo";
    }

    void badSelectorThrows()
    {
        QFETCH(QString, selector);
        // Parsed outside the macro, so the expected exception can come only from the query.
        const HtmlDocument document = HtmlDocument::parse(QStringLiteral("<p>x</p>"));
        QVERIFY_THROWS_EXCEPTION(hl::web::HtmlSelectorError, document.querySelectorAll(selector));
    }

    void textDecodesEntitiesAndSkipsComments()
    {
        const HtmlDocument document =
            HtmlDocument::parse(QStringLiteral("<p id=x>a &amp; <!-- hidden --><b>b</b>&nbsp;한글</p>"));
        // The comment leaves nothing behind, and the space before it stays. The entity &nbsp;
        // becomes U+00A0, not an ordinary space.
        QCOMPARE(document.querySelector(QStringLiteral("#x")).text(), QStringLiteral("a & b\u00a0한글"));
    }

    void childrenTellTheirKinds()
    {
        // The document is a temporary that is gone after this statement, while the node is used
        // further on. A node therefore has to keep its tree alive by itself.
        const HtmlNode p = HtmlDocument::parse(QStringLiteral("<p>t<!--c--><i>e</i></p>"))
                               .querySelector(QStringLiteral("p"));
        const QList<HtmlNode> children = p.children();
        QCOMPARE(children.size(), 3);
        QCOMPARE(children[0].kind(), HtmlNode::Kind::Text);
        QCOMPARE(children[0].data(), QStringLiteral("t"));
        QCOMPARE(children[1].kind(), HtmlNode::Kind::Comment);
        QCOMPARE(children[2].tagName(), QStringLiteral("i"));
        QCOMPARE(children[2].parent(), p);
    }

    void removingNestedMatchesIsSafe()
    {
        // Both divs match; the inner one goes with the outer, and removing it afterwards is harmless.
        const HtmlDocument document =
            HtmlDocument::parse(QStringLiteral("<div class=ad>a<div class=ad>b</div></div><p>kept</p>"));
        // The list of matches is complete before the first removal, so taking nodes out does not
        // disturb the loop. The outer div comes first, in document order.
        for (HtmlNode node : document.querySelectorAll(QStringLiteral(".ad")))
            node.remove();
        QCOMPARE(document.body().text(), QStringLiteral("kept"));
        QCOMPARE(document.body().outerHtml(), QStringLiteral("<body><p>kept</p></body>"));
    }

    void cloneLeavesTheOriginalAlone()
    {
        const HtmlDocument document = HtmlDocument::parse(QStringLiteral("<div id=a><span>x</span></div>"));
        const HtmlNode original = document.querySelector(QStringLiteral("#a"));
        const HtmlNode copy = original.cloneDeep();
        HtmlNode replacement = document.createElement(QStringLiteral("div"));
        replacement.setAttribute(QStringLiteral("class"), QStringLiteral("flat"));
        // The string is set as text, not parsed as markup, so it is serialized below with its
        // angle brackets and ampersand as entities.
        replacement.setText(QStringLiteral("<y> & z"));
        copy.querySelector(QStringLiteral("span")).replaceWith(replacement);

        QCOMPARE(copy.outerHtml(),
                 QStringLiteral("<div id=\"a\"><div class=\"flat\">&lt;y&gt; &amp; z</div></div>"));
        QCOMPARE(original.outerHtml(), QStringLiteral("<div id=\"a\"><span>x</span></div>"));
        // The copy is a detached tree: it has no parent, even though its original sits in the
        // body.
        QVERIFY(copy.parent().isNull());
    }

    void attributes()
    {
        const HtmlNode node = HtmlDocument::parse(QStringLiteral("<a HREF='/x' data-empty class=c>t</a>"))
                                  .querySelector(QStringLiteral("a"));
        // Written as HREF in the source but found as href, since HTML attribute names ignore case
        // and the parser lowers them.
        QCOMPARE(node.attribute(QStringLiteral("href")), std::optional<QString>(QStringLiteral("/x")));
        // An attribute without a value is present and empty, which differs from the missing title
        // below, where the optional holds nothing. QString compares null and empty strings as
        // equal, so either would pass.
        QCOMPARE(node.attribute(QStringLiteral("data-empty")), std::optional<QString>(QString()));
        QCOMPARE(node.attribute(QStringLiteral("title")), std::nullopt);
        QCOMPARE(node.className(), QStringLiteral("c"));
    }

    void missingBodyIsNull()
    {
        // The source has no body tag; the parser supplies the element. Only after it is removed
        // does body() return a null node.
        const HtmlDocument document = HtmlDocument::parse(QStringLiteral("<p>x</p>"));
        HtmlNode body = document.body();
        QVERIFY(!body.isNull());
        body.remove();
        QVERIFY(document.body().isNull());
    }
};

HL_REGISTER_TEST(HtmlDocumentTest);
#include "tst_html_document.moc"
