/*
 * Converts in two passes, MarkdownTreeBuilder copying the HTML into a simplified tree and
 * MarkdownWriter turning that into text, with both created per call so that no whitespace state or
 * link numbers carry over.
 */
#include "web/markdown/html_to_markdown.h"

#include "web/html/html_document.h"
#include "web/markdown/markdown_tree_builder.h"
#include "web/markdown/markdown_writer.h"

namespace hl::web {

HtmlToMarkdown::HtmlToMarkdown(HtmlToMarkdownOptions options) : m_options(std::move(options))
{
}

QString HtmlToMarkdown::convert(const QString &html) const
{
    const HtmlDocument document = HtmlDocument::parse(html);
    const HtmlNode body = document.body();
    if (body.isNull())
        return {};
    MarkdownTreeBuilder builder(m_options.ignore);
    // The temporary tree lives until write() has returned, so the reference stays valid.
    return MarkdownWriter(m_options).write(*builder.build(body));
}

QString HtmlToMarkdown::convert(const HtmlNode &node) const
{
    if (node.isNull())
        return {};
    MarkdownTreeBuilder builder(m_options.ignore);
    return MarkdownWriter(m_options).write(*builder.build(node));
}

} // namespace hl::web
