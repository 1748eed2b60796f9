#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct myhtml_tree_node;

namespace hl::web {

class HtmlTree;

// A handle on one node of a parsed HTML document (HtmlDocument). Handles are cheap to copy and keep
// their document alive. Selector queries throw HtmlSelectorError for a selector they cannot parse.
class HtmlNode
{
public:
    enum class Kind { Element, Text, Comment, Document, Other };

    HtmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    Kind kind() const;
    bool isElement() const { return kind() == Kind::Element; }
    // Lower-case tag name of an element; empty for other nodes.
    QString tagName() const;
    // The text of a text or comment node.
    QString data() const;
    // Every descendant text node's text, in document order, joined with nothing.
    QString text() const;
    std::optional<QString> attribute(const QString &name) const;
    // The class and id attributes; empty when absent.
    QString className() const;
    QString id() const;

    HtmlNode parent() const;
    QList<HtmlNode> children() const;

    // Descendants only (never the node itself), in document order, each once.
    HtmlNode querySelector(const QString &selector) const;
    QList<HtmlNode> querySelectorAll(const QString &selector) const;

    // Detaches the node (with its subtree) from its parent; a detached node is left as it is.
    void remove();
    void replaceWith(const HtmlNode &replacement);
    // Replaces the children with one text node.
    void setText(const QString &text);
    void setAttribute(const QString &name, const QString &value);
    // A new, detached element of this node's document (a standard HTML tag name).
    HtmlNode createElement(const QString &tagName) const;
    // A detached copy of the node and its subtree, in the same document.
    HtmlNode cloneDeep() const;
    // The node and its subtree as HTML.
    QString outerHtml() const;

    bool operator==(const HtmlNode &other) const { return m_node == other.m_node; }

private:
    friend class HtmlDocument;

    HtmlNode(std::shared_ptr<HtmlTree> tree, myhtml_tree_node *node);

    std::shared_ptr<HtmlTree> m_tree;
    myhtml_tree_node *m_node = nullptr;
};

} // namespace hl::web
