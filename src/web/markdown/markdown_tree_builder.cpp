/*
 * Walks the HTML depth first and builds the MarkdownNode tree, collapsing whitespace across
 * element borders as it goes. addNode() and addChildren() recurse into each other, while addText()
 * decides about a leading space from the text node before it, tracked in m_previousText. Block
 * borders and the end of the walk call endInlineRun(), which trims the last space and starts
 * afresh. "Hello " followed by a bold " world" thus gives "Hello " and "world".
 */
#include "web/markdown/markdown_tree_builder.h"

#include "web/markdown/markdown_tags.h"

#include <QRegularExpression>

namespace hl::web {

namespace {

// Deeper nesting is flattened to its text: real pages never go near it, and it bounds the recursion.
constexpr int maxDepth = 200;

QString collapsedSpaces(const QString &text)
{
    // A non-breaking space is not in the set and stays.
    static const QRegularExpression whitespace(QStringLiteral("[ \\t\\n\\r\\f]+"));
    QString out = text;
    out.replace(whitespace, QStringLiteral(" "));
    return out;
}

void dropTrailingSpace(MarkdownNode *text)
{
    // One chop is enough, since collapsing left at most one space.
    if (text && text->text.endsWith(u' '))
        text->text.chop(1);
}

} // namespace

MarkdownTreeBuilder::MarkdownTreeBuilder(QStringList ignoredTags) : m_ignored(std::move(ignoredTags))
{
}

std::unique_ptr<MarkdownNode> MarkdownTreeBuilder::build(const HtmlNode &root)
{
    m_previousText = nullptr;
    m_keepLeadingSpace = false;
    // The top node has no tag, so the writer emits just its children.
    auto top = std::make_unique<MarkdownNode>();
    if (root.isElement())
        addNode(*top, root, 0);
    else
        addChildren(*top, root, 0);
    endInlineRun();
    return top;
}

void MarkdownTreeBuilder::endInlineRun()
{
    dropTrailingSpace(m_previousText);
    m_previousText = nullptr;
    m_keepLeadingSpace = false;
}

void MarkdownTreeBuilder::addText(MarkdownNode &target, const QString &raw)
{
    QString text = collapsedSpaces(raw);
    if ((!m_previousText || m_previousText->text.endsWith(u' ')) && !m_keepLeadingSpace &&
        text.startsWith(u' '))
        text.remove(0, 1);
    if (text.isEmpty())
        return;
    auto node = std::make_unique<MarkdownNode>();
    node->kind = MarkdownNode::Kind::Text;
    node->text = text;
    // Nodes live on the heap, so this pointer stays good while the vectors grow and the parent is
    // moved into place.
    m_previousText = node.get();
    target.children.push_back(std::move(node));
}

void MarkdownTreeBuilder::addChildren(MarkdownNode &target, const HtmlNode &source, int depth)
{
    for (const HtmlNode &child : source.children()) {
        if (child.kind() == HtmlNode::Kind::Text)
            addText(target, child.data());
        else if (child.isElement())
            addNode(target, child, depth);
    }
}

void MarkdownTreeBuilder::addNode(MarkdownNode &target, const HtmlNode &child, int depth)
{
    const QString tag = child.tagName();
    if (m_ignored.contains(tag) || markdown_tags::isDropped(tag))
        return;
    if (depth >= maxDepth) {
        addText(target, child.text());
        return;
    }

    auto node = std::make_unique<MarkdownNode>();
    node->tag = tag;
    for (const QString &name : markdown_tags::keptAttributes()) {
        if (const std::optional<QString> value = child.attribute(name))
            node->attributes.insert(name, *value);
    }
    // "br" ends the run too, which trims the spaces on both sides of it.
    const bool block = markdown_tags::isBlock(tag) || tag == u"br";
    if (block) {
        endInlineRun();
    } else if (markdown_tags::isVoid(tag)) {
        // A void element such as an image counts as content: the space before it must survive a
        // later endInlineRun(), and the one after it must not be stripped.
        m_previousText = nullptr;
        m_keepLeadingSpace = true;
    } else if (m_previousText) {
        m_keepLeadingSpace = false;
    }

    if (tag == u"pre") {
        // No child nodes are made here, so the collapsing in addText() never touches this text.
        node->text = child.text();
        if (const HtmlNode code = child.querySelector(QStringLiteral("code")); !code.isNull())
            node->attributes.insert(QStringLiteral("code-class"), code.className());
    } else {
        addChildren(*node, child, depth + 1);
    }
    if (block)
        endInlineRun();
    target.children.push_back(std::move(node));
}

} // namespace hl::web
