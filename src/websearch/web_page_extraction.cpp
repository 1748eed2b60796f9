// The page-reading steps of WebSearchService: strip furniture, find the title and the main content,
// and write that content as plain text and as Markdown.
#include "websearch/web_search_service.h"

#include "web/html/html_document.h"
#include "web/markdown/html_to_markdown.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

// What "\s" means in the patterns the page text is cleaned with: ASCII whitespace and the Unicode
// spaces, as in a JavaScript regular expression.
const QString whitespaceClass = QStringLiteral(
    "[\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");

// Plain names match tags and dotted ones match classes. A match goes with everything inside it, so
// text within a form or an element of class "meta" is lost to every later step.
const QStringList furnitureSelectors{
    "script",  "style",       "noscript",    "iframe",      "embed",          "object",    "nav",
    "header",  "footer",      "aside",       "form",        "button",         ".nav",      ".header",
    ".footer", ".sidebar",    ".menu",       ".navigation", ".advertisement", ".ads",      ".ad",
    ".banner", ".popup",      ".modal",      ".social",     ".share",         ".comment",  ".comments",
    ".rating", ".breadcrumb", ".pagination", ".tag",        ".tags",          ".category", ".author",
    ".date",   ".meta",       ".metadata",   ".widget"};

// Order matters here: bestCandidate replaces its choice only on a strictly higher score, so on a
// tie the selector listed earlier wins.
const QStringList candidateSelectors{"article",       "main",           ".content",         ".main-content",
                                     ".post-content", ".entry-content", ".article-content", ".blog-content",
                                     ".page-content", "#content",       "#main-content",    "#post-content",
                                     ".post-body",    ".article-body"};

const QStringList contentWords{"content", "article", "post", "main"};

// This is a case-blind substring test, so "Post-Body" counts through "post" and "maincol" through
// "main".
bool mentionsContent(const QString &value)
{
    const QString lower = value.toLower();
    return std::any_of(contentWords.begin(), contentWords.end(),
                       [&lower](const QString &word) { return lower.contains(word); });
}

// The matches of a selector; a selector the parser refuses gives none.
QList<web::HtmlNode> matches(const web::HtmlDocument &document, const QString &selector)
{
    try {
        return document.querySelectorAll(selector);
    } catch (...) {
        return {};
    }
}

// Covers p, div and h1 to h6. The length check comes first so that tag[1] is read only on
// two-letter names, and the digit range keeps "hr" out. Names are compared in lower case.
bool endsBlockTag(const QString &tag)
{
    return tag == u"p" || tag == u"div" ||
           (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6');
}

// Walks the children depth first and appends text and line breaks to the shared list in page
// order. Paragraphs, divs and headings break the line before and after themselves, li and br only
// before. For two paragraphs A and B inside a div the pieces are "A", "\n", "B", "\n".
void collectText(const web::HtmlNode &node, QStringList &pieces)
{
    // Adds no break at the very start or straight after another one, so neighbouring or nested
    // blocks give one line break instead of a pile of them.
    const auto lineBreak = [&pieces] {
        if (!pieces.isEmpty() && !pieces.last().endsWith(u'\n'))
            pieces.append(QStringLiteral("\n"));
    };
    for (const web::HtmlNode &child : node.children()) {
        if (child.kind() == web::HtmlNode::Kind::Text) {
            // Trimmed text cannot end in a line break, so the test in lineBreak sees only breaks
            // that lineBreak itself added. Text nodes of pure whitespace, such as indentation
            // between tags, vanish here.
            const QString text = child.data().trimmed();
            if (!text.isEmpty())
                pieces.append(text);
        } else if (child.isElement()) {
            const QString tag = child.tagName();
            const bool breaks = endsBlockTag(tag) || tag == u"li" || tag == u"br";
            if (breaks)
                lineBreak();
            collectText(child, pieces);
            if (endsBlockTag(tag))
                lineBreak();
        }
    }
}

// The best-scoring candidate by `textOf`: the first whose score beats every earlier one (starting
// from 0) with more than 100 characters of text.
template<typename TextOf>
std::optional<std::pair<web::HtmlNode, QString>> bestCandidate(const web::HtmlDocument &document,
                                                               TextOf textOf)
{
    std::optional<std::pair<web::HtmlNode, QString>> best;
    int bestScore = 0;
    for (const QString &selector : candidateSelectors) {
        // A throw from the selector or the scoring ends this selector only; a candidate already
        // found is kept and the next selector is tried.
        try {
            for (const web::HtmlNode &element : document.querySelectorAll(selector)) {
                const QString text = textOf(element);
                const int score = WebSearchService::_calculateContentScore(text, element);
                // The bar rises only when both conditions hold, so a short element with a high
                // score cannot shut out a longer one that scores less.
                if (score > bestScore && text.size() > 100) {
                    bestScore = score;
                    best.emplace(element, text);
                }
            }
        } catch (...) {
            continue;
        }
    }
    return best;
}

// Takes the text by value, so the caller's string stays as it was. The pattern is a regular
// expression, and any literal special character in it must be escaped.
QString replaced(QString text, const QString &pattern, const QString &with,
                 QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    return text.replace(QRegularExpression(pattern, options), with);
}

} // namespace

// Changes the page behind the const reference: nodes are handles into the document. The matches of
// a selector are gathered in a list before the first one is removed, so removal does not disturb
// the loop.
void WebSearchService::_removeUnwantedElements(const web::HtmlDocument &document)
{
    for (const QString &selector : furnitureSelectors) {
        for (web::HtmlNode element : matches(document, selector))
            element.remove();
    }
}

// Gathers candidates in order of preference, the two social-media meta tags, then the first h1,
// then the title element, and returns the first that is long enough. Missing ones are held as
// empty texts and fall out at the length test.
QString WebSearchService::_extractTitle(const web::HtmlDocument &document)
{
    const auto firstMatch = [&document](const QString &selector) {
        const QList<web::HtmlNode> found = matches(document, selector);
        return found.isEmpty() ? web::HtmlNode() : found.first();
    };
    QStringList candidates;
    for (const QString &selector :
         {QStringLiteral("meta[property=\"og:title\"]"), QStringLiteral("meta[name=\"twitter:title\"]")}) {
        const web::HtmlNode meta = firstMatch(selector);
        candidates << (meta.isNull() ? QString()
                                     : meta.attribute(QStringLiteral("content")).value_or(QString()));
    }
    for (const QString &selector : {QStringLiteral("h1"), QStringLiteral("title")}) {
        const web::HtmlNode element = firstMatch(selector);
        candidates << (element.isNull() ? QString() : element.text().trimmed());
    }
    for (const QString &candidate : candidates) {
        // Needs at least four characters, so a heading such as "404" is passed over for the next
        // candidate. The length is taken before _cleanText runs.
        if (candidate.size() > 3)
            return _cleanText(candidate);
    }
    return QStringLiteral("제목 없음");
}

// Puts a title on one line: line breaks and tabs become spaces. Body text goes through
// _cleanAndFormatText instead, which keeps line breaks.
QString WebSearchService::_cleanText(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("  "), QStringLiteral(" "));
    out.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
    return out.trimmed();
}

// Rewards length, sentences and filled lines. For example 1,234 characters with 9 full stops on 5
// filled lines give 12 + 10 + 10 = 32, and a class of "post-body" lifts that to 82.
int WebSearchService::_calculateContentScore(const QString &text, const web::HtmlNode &element)
{
    int score = int(std::lround(double(text.size()) / 100.0));
    // Splitting gives one piece more than there are full stops, so even an empty text scores 1.
    score += int(text.split(u'.').size());
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            score += 2;
    }
    // Class and id are counted apart, so an element that names itself in both gains 100, as much
    // as about 10,000 characters of text.
    if (mentionsContent(element.className()))
        score += 50;
    if (mentionsContent(element.id()))
        score += 50;
    return score;
}

QString WebSearchService::_extractTextFromElement(const web::HtmlNode &element)
{
    QStringList pieces;
    collectText(element, pieces);
    return pieces.join(QString());
}

// bestCandidate accepts anything over 100 characters, but the plain text wants 200, so a best
// candidate of 150 characters is dropped in favour of the fallback.
QString WebSearchService::_extractMainContent(const web::HtmlDocument &document)
{
    const auto best = bestCandidate(document, &WebSearchService::_extractTextFromElement);
    const QString text =
        best && best->second.size() >= 200 ? best->second : _fallbackContentExtraction(document);
    return _cleanAndFormatText(text);
}

// Collects paragraph, div and summary texts from the whole page and joins the five longest. Texts
// of 50 characters or less are skipped, and a div that wraps a single paragraph counts once
// because its trimmed text is identical.
QString WebSearchService::_fallbackContentExtraction(const web::HtmlDocument &document)
{
    QStringList texts;
    QSet<QString> seen;
    for (const QString &selector : {QStringLiteral("p"), QStringLiteral("div"), QStringLiteral(".text"),
                                    QStringLiteral(".description"), QStringLiteral(".summary")}) {
        for (const web::HtmlNode &element : matches(document, selector)) {
            const QString text = element.text().trimmed();
            if (text.size() > 50 && !seen.contains(text)) {
                seen.insert(text);
                texts << text;
            }
        }
    }
    // Longest first, so the result follows length and not page order. The stable sort keeps texts
    // of equal length in the order they were found.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return texts.mid(0, 5).join(QStringLiteral("\n\n"));
}

// Allows at most one blank line between paragraphs. The second pattern is a space followed by one
// or more spaces, so it touches only runs of two or more.
QString WebSearchService::_cleanAndFormatText(const QString &text)
{
    QString out = replaced(text, QStringLiteral("\n{3,}"), QStringLiteral("\n\n"));
    out = replaced(out, QStringLiteral("  +"), QStringLiteral(" "));
    out.replace(u'\t', u' ');
    return out.trimmed();
}

// Scores by the element's whole text instead of collectText's pieces, so the Markdown may come
// from another element than the plain text. Without a candidate the body is used, which may be
// null; toMarkdown checks for that.
web::HtmlNode WebSearchService::_extractContentElement(const web::HtmlDocument &document)
{
    const auto best = bestCandidate(document, [](const web::HtmlNode &element) { return element.text(); });
    return best ? best->first : document.body();
}

// Markdown tables cannot hold a table inside a cell, so each inner table becomes a div with its
// rows as text. The work is done on a deep copy, which leaves the parsed page unchanged.
web::HtmlNode WebSearchService::_preprocessNestedTables(const web::HtmlNode &element)
{
    const web::HtmlNode copy = element.cloneDeep();
    for (web::HtmlNode nested : copy.querySelectorAll(QStringLiteral("table table"))) {
        web::HtmlNode flattened = copy.createElement(QStringLiteral("div"));
        try {
            flattened.setAttribute(QStringLiteral("class"), QStringLiteral("flattened-table"));
            flattened.setText(_flattenNestedTable(nested));
        } catch (...) {
            // Starts again with a fresh div, so nothing half-filled by the failed attempt reaches
            // the page; a fixed note stands in for the table.
            flattened = copy.createElement(QStringLiteral("div"));
            flattened.setText(QStringLiteral("[복잡한 표 구조]"));
        }
        nested.replaceWith(flattened);
    }
    return copy;
}

// Writes one line per row with cells joined by " | ". A header row of A and B followed by a row of
// 1 and 2 gives "**A | B**", "--- | ---" and "1 | 2".
QString WebSearchService::_flattenNestedTable(const web::HtmlNode &table)
{
    static const QRegularExpression whitespaceRun(whitespaceClass + u'+');
    QString out;
    int rowIndex = 0;
    for (const web::HtmlNode &row : table.querySelectorAll(QStringLiteral("tr"))) {
        QStringList cells;
        for (const web::HtmlNode &cell : row.querySelectorAll(QStringLiteral("td, th"))) {
            QString text = cell.text().trimmed();
            text.replace(u'\n', u' ').replace(whitespaceRun, QStringLiteral(" "));
            // Blank cells are left out, and a row with nothing but blanks adds no line.
            if (!text.isEmpty())
                cells << text;
        }
        if (!cells.isEmpty()) {
            // Only the first row can be a header, and only if it has a th cell; later rows with th
            // cells are written as ordinary ones.
            if (rowIndex == 0 && !row.querySelector(QStringLiteral("th")).isNull()) {
                out += u"**" + cells.join(QStringLiteral(" | ")) + u"**\n";
                out += QStringList(cells.size(), QStringLiteral("---")).join(QStringLiteral(" | "));
            } else {
                out += cells.join(QStringLiteral(" | "));
            }
            out += u'\n';
        }
        // Counts blank rows too, so a blank first row uses up the header position.
        ++rowIndex;
    }
    return out.trimmed();
}

// Squeezes blank lines and spacing, then empties lines that hold only a heading, star or hyphen
// marker, as left by elements without text.
QString WebSearchService::_cleanMarkdown(const QString &markdown)
{
    const auto multiline = QRegularExpression::MultilineOption;
    QString out = replaced(markdown, QStringLiteral("\n{3,}"), QStringLiteral("\n\n"));
    out = replaced(out, QStringLiteral("[ \\t]{2,}"), QStringLiteral(" "));
    // Runs of two or more spaces or tabs are already single spaces at this point, so this drops
    // only lone tabs.
    out.remove(u'\t');
    // The multiline option lets ^ and $ match at each line; without it only a text made up of
    // nothing but the marker would match. "# Title" stays, since other characters follow the
    // marker.
    out = replaced(out, u"^#+" + whitespaceClass + u"*$", QString(), multiline);
    out = replaced(out, u"^\\*" + whitespaceClass + u"*$", QString(), multiline);
    // Matches a single hyphen, so a "---" rule or table line survives.
    out = replaced(out, u"^-" + whitespaceClass + u"*$", QString(), multiline);
    return out.trimmed();
}

// Picks the element, flattens its inner tables, converts the resulting HTML and tidies the output.
// A null element gives an empty text, which extractWebPageContent replaces with the plain text.
QString WebSearchService::toMarkdown(const web::HtmlDocument &document)
{
    // Nothing thrown in here reaches the caller; a failed conversion gives a fixed Korean text
    // instead.
    try {
        const web::HtmlNode element = _extractContentElement(document);
        if (element.isNull())
            return {};
        web::HtmlToMarkdownOptions options;
        options.headingStyle = web::HtmlToMarkdownOptions::HeadingStyle::Atx;
        options.bulletListMarker = QStringLiteral("*");
        options.codeBlockStyle = web::HtmlToMarkdownOptions::CodeBlockStyle::Fenced;
        options.fence = QStringLiteral("```");
        options.emDelimiter = QStringLiteral("*");
        options.strongDelimiter = QStringLiteral("**");
        options.linkStyle = web::HtmlToMarkdownOptions::LinkStyle::Inlined;
        options.ignore = QStringList{"script", "style", "noscript", "iframe"};
        const QString html = _preprocessNestedTables(element).outerHtml();
        return _cleanMarkdown(web::HtmlToMarkdown(options).convert(html));
    } catch (...) {
        return QStringLiteral("마크다운 변환 실패");
    }
}

} // namespace hl
