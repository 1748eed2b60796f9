/*
 * Fixes the Markdown that the converter writes for given HTML. Two option sets, chosen to differ
 * in heading, bullet, code, emphasis and link style, are each run over a table of rows, and the
 * whole output string is compared, blank lines included. Most finer cases, such as escaping,
 * nesting and tables, sit in the first table. Two more tests convert a single element of a parsed
 * document and a very deeply nested page.
 */
#include "support/test_registry.h"
#include "web/html/html_document.h"
#include "web/markdown/html_to_markdown.h"

#include <QTest>

using hl::web::HtmlToMarkdown;
using hl::web::HtmlToMarkdownOptions;

namespace {

// The settings the page extraction uses.
HtmlToMarkdownOptions extractionOptions()
{
    HtmlToMarkdownOptions options;
    options.headingStyle = HtmlToMarkdownOptions::HeadingStyle::Atx;
    options.bulletListMarker = QStringLiteral("*");
    options.codeBlockStyle = HtmlToMarkdownOptions::CodeBlockStyle::Fenced;
    options.fence = QStringLiteral("```");
    options.emDelimiter = QStringLiteral("*");
    options.strongDelimiter = QStringLiteral("**");
    options.linkStyle = HtmlToMarkdownOptions::LinkStyle::Inlined;
    options.ignore = QStringList{"script", "style", "noscript", "iframe"};
    return options;
}

// Leaves fence and ignore at their defaults; with indented code blocks no fence is written.
HtmlToMarkdownOptions alternativeOptions()
{
    HtmlToMarkdownOptions options;
    options.headingStyle = HtmlToMarkdownOptions::HeadingStyle::Setext;
    options.bulletListMarker = QStringLiteral("-");
    options.codeBlockStyle = HtmlToMarkdownOptions::CodeBlockStyle::Indented;
    options.emDelimiter = QStringLiteral("_");
    options.strongDelimiter = QStringLiteral("__");
    options.linkStyle = HtmlToMarkdownOptions::LinkStyle::Referenced;
    options.hr = QStringLiteral("---");
    return options;
}

} // namespace

class HtmlToMarkdownTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void extractionStyle_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("markdown");

        QTest::addRow("headings and paragraphs")
            << "<h1>Title</h1><p>First   line\n of text.</p><h3>Sub</h3><p>Second.</p>"
            << "# Title\n\nFirst line of text.\n\n### Sub\n\nSecond.";
        // The heading holds only white space, so neither its marks nor a blank line remain.
        QTest::addRow("empty heading dropped") << "<h2> </h2><p>x</p>"
                                               << "x";
        // The spaces inside the b element move outside the asterisks, because Markdown does not
        // read "** bold **" as strong text.
        QTest::addRow("inline emphasis keeps spaces outside") << "<p>a<b> bold </b>b <em>it</em>.</p>"
                                                              << "a **bold** b *it*.";
        QTest::addRow("whitespace between blocks disappears")
            << "<div>\n  <p>  one  </p>\n  <p>two</p>\n</div>"
            << "one\n\ntwo";
        QTest::addRow("bullets") << "<ul><li>one</li><li>two <i>x</i></li></ul>"
                                 << "* one\n* two *x*";
        QTest::addRow("ordered list with start") << "<ol start=3><li>c</li><li>d</li></ol>"
                                                 << "3. c\n4. d";
        // Nested lines are indented by the width of the parent's marker: two columns for "* "
        // here, three for "1. " in the next row.
        QTest::addRow("nested list is indented") << "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>"
                                                 << "* a\n  * b\n* c";
        QTest::addRow("paragraphs in an item stay inside it") << "<ol><li><p>p1</p><p>p2</p></li></ol>"
                                                              << "1. p1\n\n   p2";
        QTest::addRow("fenced code with language")
            << "<pre><code class=\"language-cpp\">int x;\n  x++;\n</code></pre>"
            << "```cpp\nint x;\n  x++;\n```";
        // The content has a run of three backticks, so the fence grows to four; with three, the
        // first inner line would close the block.
        QTest::addRow("fence longer than backticks inside") << "<pre>```\nx\n```</pre>"
                                                            << "````\n```\nx\n```\n````";
        QTest::addRow("inline code is not escaped") << "<p>call <code>a_b*c</code></p>"
                                                    << "call `a_b*c`";
        // The same idea for inline code: one backtick inside calls for two around it.
        QTest::addRow("inline code holding a backtick") << "<code>a`b</code>"
                                                        << "``a`b``";
        // The space in the address becomes %20, as a plain space would end the link target, and
        // the quotes in the title get a backslash so that they do not close it.
        QTest::addRow("links inlined")
            << "<p>see <a href=\"https://x.example/a b\" title='T \"q\"'>the page</a></p>"
            << "see [the page](https://x.example/a%20b \"T \\\"q\\\"\")";
        QTest::addRow("link without href is its text") << "<a name=x>anchor</a>"
                                                       << "anchor";
        QTest::addRow("image") << "<img src=/i.png alt='a [b]'>"
                               << "![a \\[b\\]](/i.png)";
        // Two spaces before the newline are Markdown's hard break; without them the lines would
        // flow together.
        QTest::addRow("line break") << "<p>a<br>b</p>"
                                    << "a  \nb";
        QTest::addRow("blockquote") << "<blockquote><p>q1</p><p>q2</p></blockquote>"
                                    << "> q1\n>\n> q2";
        QTest::addRow("rule") << "<p>a</p><hr><p>b</p>"
                              << "a\n\n* * *\n\nb";
        QTest::addRow("ignored elements go with their content")
            << "<p>a<script>evil()</script><style>p{}</style><iframe "
               "src=x>f</iframe><noscript>n</noscript>b</p>"
            << "ab";
        // The last row has one cell under two headers and is filled up with an empty one. The bar
        // in "Lee | Park" is escaped, or it would start another column.
        QTest::addRow("table with header row")
            << "<table><thead><tr><th>Name</th><th>Age</th></tr></thead>"
               "<tbody><tr><td>Kim</td><td>30</td></tr><tr><td>Lee | Park</td></tr></tbody></table>"
            << "| Name | Age |\n| --- | --- |\n| Kim | 30 |\n| Lee \\| Park |  |";
        // A table row must stay on one line, so the line breaks in the div turn into spaces. There
        // is no th, and the first row serves as the header.
        QTest::addRow("flattened nested table stays in its cell")
            << "<table><tr><td>outer</td><td><div class=flattened-table>**h**\n---\nv</div></td></tr></table>"
            << "| outer | \\*\\*h\\*\\* --- v |\n| --- | --- |";
        // Escapes go where the characters would act as markup: a hash or "1." at the start of a
        // block, brackets, paired stars and an opening angle bracket. The closing one stays as it
        // is.
        QTest::addRow("markdown-looking text is escaped")
            << "<p># not a heading</p><p>1. not a list</p><p>[x] and *stars* and <b>&lt;tag&gt;</b></p>"
            << "\\# not a heading\n\n1\\. not a list\n\n\\[x\\] and \\*stars\\* and **\\<tag>**";
        // The counterpart to the row above: an underscore within a word, a star between spaces and
        // a backslash before a letter mean nothing in Markdown and get no escape.
        QTest::addRow("plain punctuation is left alone") << "<p>snake_case, 2 * 3, a-b, C:\\path</p>"
                                                         << "snake_case, 2 * 3, a-b, C:\\path";
        QTest::addRow("korean text") << "<h2>제목</h2><p>본문 <strong>강조</strong></p>"
                                     << "## 제목\n\n본문 **강조**";
        QTest::addRow("empty") << ""
                               << "";
    }

    void extractionStyle()
    {
        QFETCH(QString, html);
        QFETCH(QString, markdown);
        QCOMPARE(HtmlToMarkdown(extractionOptions()).convert(html), markdown);
    }

    void alternativeStyle_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("markdown");

        // Setext underlines exist for two levels only, so h3 falls back to hashes. The underline
        // is as long as the text: three signs for "One".
        QTest::addRow("setext headings, atx below level 2") << "<h1>One</h1><h2>Two</h2><h3>Three</h3>"
                                                            << "One\n===\n\nTwo\n---\n\n### Three";
        QTest::addRow("bullet marker") << "<ul><li>a</li></ul>"
                                       << "- a";
        QTest::addRow("indented code") << "<pre>a\nb</pre>"
                                       << "    a\n    b";
        QTest::addRow("delimiters") << "<i>e</i> <b>s</b>"
                                    << "_e_ __s__";
        // Numbers are given in the order the links appear, and the definitions are gathered after
        // the text, with a title only where the link has one.
        QTest::addRow("referenced links numbered in order")
            << "<p><a href=/a>A</a> <a href=/b title=t>B</a></p>"
            << "[A][1] [B][2]\n\n[1]: /a\n[2]: /b \"t\"";
        QTest::addRow("rule") << "<hr>"
                              << "---";
    }

    void alternativeStyle()
    {
        QFETCH(QString, html);
        QFETCH(QString, markdown);
        QCOMPARE(HtmlToMarkdown(alternativeOptions()).convert(html), markdown);
    }

    void convertsOneElementWithItsOwnRule()
    {
        const hl::web::HtmlDocument document =
            hl::web::HtmlDocument::parse(QStringLiteral("<p>before</p><ul id=l><li>x</li></ul>"));
        // Passing the node itself must apply the list's own rule: the bullet is there, while the
        // paragraph before the list stays out.
        QCOMPARE(HtmlToMarkdown(extractionOptions()).convert(document.querySelector(QStringLiteral("#l"))),
                 QStringLiteral("* x"));
    }

    void deepNestingDoesNotOverflow()
    {
        // Five thousand nested divs could use up the stack if parsing or converting called itself
        // once per level. A div adds no marks, so only the inner text remains.
        const QString html =
            QStringLiteral("<div>").repeated(5000) + u"deep" + QStringLiteral("</div>").repeated(5000);
        QCOMPARE(HtmlToMarkdown(extractionOptions()).convert(html), QStringLiteral("deep"));
    }
};

HL_REGISTER_TEST(HtmlToMarkdownTest);
#include "tst_html_to_markdown.moc"
