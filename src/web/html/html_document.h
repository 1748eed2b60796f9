#pragma once

#include "web/html/html_node.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace hl::web {

class HtmlTree;

// A parsed HTML document with CSS-selector queries and a mutable tree. The parser follows the HTML
// standard's error recovery, so any input gives a document (with html, head and body elements).
class HtmlDocument
{
public:
    static HtmlDocument parse(const QString &html);
    static HtmlDocument parseUtf8(const QByteArray &html);

    HtmlNode root() const;
    // The html, head and body elements; null when absent (after a removal).
    HtmlNode documentElement() const;
    HtmlNode head() const;
    HtmlNode body() const;

    HtmlNode querySelector(const QString &selector) const;
    QList<HtmlNode> querySelectorAll(const QString &selector) const;

    // A new, detached element of this document (a standard HTML tag name).
    HtmlNode createElement(const QString &tagName) const;

private:
    explicit HtmlDocument(std::shared_ptr<HtmlTree> tree);

    HtmlNode childElement(const HtmlNode &parent, const QString &tagName) const;

    std::shared_ptr<HtmlTree> m_tree;
};

} // namespace hl::web
