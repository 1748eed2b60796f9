/*
 * Parses HTML into a tree held by shared pointer and answers queries by wrapping tree nodes in
 * handles that share it. Text is converted to UTF-8 and takes the same path as bytes. Lookups
 * start at the document node, and the html, head and body accessors go down from it one level at a
 * time.
 */
#include "web/html/html_document.h"

#include "web/html/html_tree.h"

namespace hl::web {

HtmlDocument::HtmlDocument(std::shared_ptr<HtmlTree> tree) : m_tree(std::move(tree))
{
}

HtmlDocument HtmlDocument::parse(const QString &html)
{
    return parseUtf8(html.toUtf8());
}

HtmlDocument HtmlDocument::parseUtf8(const QByteArray &html)
{
    auto tree = std::make_shared<HtmlTree>();
    tree->parse(html);
    return HtmlDocument(std::move(tree));
}

HtmlNode HtmlDocument::root() const
{
    return HtmlNode(m_tree, myhtml_tree_get_document(m_tree->tree()));
}

// Looks at direct children alone and returns the first match. A null parent has no children, so
// body() is null once the html element is gone.
HtmlNode HtmlDocument::childElement(const HtmlNode &parent, const QString &tagName) const
{
    for (const HtmlNode &child : parent.children()) {
        if (child.tagName() == tagName)
            return child;
    }
    return {};
}

HtmlNode HtmlDocument::documentElement() const
{
    return childElement(root(), QStringLiteral("html"));
}

HtmlNode HtmlDocument::head() const
{
    return childElement(documentElement(), QStringLiteral("head"));
}

HtmlNode HtmlDocument::body() const
{
    return childElement(documentElement(), QStringLiteral("body"));
}

HtmlNode HtmlDocument::querySelector(const QString &selector) const
{
    return root().querySelector(selector);
}

QList<HtmlNode> HtmlDocument::querySelectorAll(const QString &selector) const
{
    return root().querySelectorAll(selector);
}

HtmlNode HtmlDocument::createElement(const QString &tagName) const
{
    return root().createElement(tagName);
}

} // namespace hl::web
