#pragma once

#include "web/html/html_node.h"
#include "web/markdown/html_to_markdown_options.h"

#include <QString>

namespace hl::web {

// Converts HTML to Markdown (CommonMark with pipe tables and ~~strike~~). Text that Markdown would
// read as syntax is escaped; elements without a Markdown form give their content.
class HtmlToMarkdown
{
public:
    explicit HtmlToMarkdown(HtmlToMarkdownOptions options = {});

    // A document or a fragment; only what lands in the body counts.
    QString convert(const QString &html) const;
    // The node's subtree, the node's own element included.
    QString convert(const HtmlNode &node) const;

private:
    HtmlToMarkdownOptions m_options;
};

} // namespace hl::web
