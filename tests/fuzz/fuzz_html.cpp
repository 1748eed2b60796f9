// Any bytes as a web page: parsing, the selector queries and removals page extraction makes, cloning,
// serialising and the Markdown conversion must never crash, and a serialised tree must parse again.
#include "web/html/html_document.h"
#include "web/markdown/html_to_markdown.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    const hl::web::HtmlDocument document = hl::web::HtmlDocument::parseUtf8(page);

    for (const QString &selector :
         QStringList{"table table", "td, th", ".ad", "meta[property=\"og:title\"]", "p"}) {
        for (hl::web::HtmlNode node : document.querySelectorAll(selector)) {
            (void)node.text();
            if (selector == u".ad")
                node.remove();
        }
    }
    const hl::web::HtmlNode body = document.body();
    const hl::web::HtmlNode copy = body.cloneDeep();
    for (hl::web::HtmlNode nested : copy.querySelectorAll(QStringLiteral("table table"))) {
        hl::web::HtmlNode flat = document.createElement(QStringLiteral("div"));
        flat.setText(nested.text());
        nested.replaceWith(flat);
    }
    const QString html = copy.outerHtml();
    (void)hl::web::HtmlDocument::parse(html).body().text();
    (void)hl::web::HtmlToMarkdown().convert(html);
    (void)hl::web::HtmlToMarkdown().convert(document.root());
    return 0;
}
