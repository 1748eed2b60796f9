#pragma once

#include "web/html/html_node.h"
#include "web/markdown/markdown_node.h"

#include <QStringList>

#include <memory>

namespace hl::web {

// Copies an HTML subtree into a MarkdownNode tree: drops comments and the ignored elements, and
// collapses whitespace runs as rendered HTML does (none at the start or end of a block, one space
// between words across inline elements).
class MarkdownTreeBuilder
{
public:
    explicit MarkdownTreeBuilder(QStringList ignoredTags);

    // A root holding the element `root` (or, for the document node, its children).
    std::unique_ptr<MarkdownNode> build(const HtmlNode &root);

private:
    void addChildren(MarkdownNode &target, const HtmlNode &source, int depth);
    void addNode(MarkdownNode &target, const HtmlNode &element, int depth);
    void addText(MarkdownNode &target, const QString &text);
    void endInlineRun();

    QStringList m_ignored;
    MarkdownNode *m_previousText = nullptr;
    bool m_keepLeadingSpace = false;
};

} // namespace hl::web
