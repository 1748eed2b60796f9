/*
 * Implements node handles over the myhtml tree, with selectors parsed by mycss and matched by
 * Modest. Each non-null handle pairs a raw node pointer with shared ownership of the tree, and
 * handles derived from it take the same tree. Reads copy library text into Qt strings, while edits
 * relink nodes in the shared tree and so show through other handles. A null handle reads as empty
 * and ignores edits.
 */
#include "web/html/html_node.h"

#include "web/html/html_selector_error.h"
#include "web/html/html_tree.h"

#include <QSet>

#include <utility>

namespace hl::web {

namespace {

QString fromRaw(const char *data, size_t length)
{
    return data ? QString::fromUtf8(data, qsizetype(length)) : QString();
}

// The nodes of the subtree under `scope` (scope excluded) in document order, without recursion, so
// a deeply nested page cannot exhaust the stack.
template<typename Visit>
void forEachDescendant(myhtml_tree_node_t *scope, Visit visit)
{
    // For a scope holding a, with child b, and then c, the visits are a, b, c: b has no sibling,
    // so the walk climbs to a and steps to c. The links are read after the visit, so a visitor
    // must not detach the node it is given.
    myhtml_tree_node_t *node = myhtml_node_child(scope);
    while (node) {
        visit(node);
        if (myhtml_tree_node_t *child = myhtml_node_child(node)) {
            node = child;
            continue;
        }
        // Climbing stops at scope, which keeps the walk from running on into the scope's own
        // siblings.
        while (node && node != scope && !myhtml_node_next(node))
            node = myhtml_node_parent(node);
        if (!node || node == scope)
            break;
        node = myhtml_node_next(node);
    }
}

// Owns one parsed selector list for the length of a query. It cannot be copied, because two owners
// would destroy the same list.
class SelectorList
{
public:
    SelectorList(const HtmlTree &tree, const QString &selector)
        : m_selectors(mycss_entry_selectors(tree.cssEntry()))
    {
        const QByteArray utf8 = selector.toUtf8();
        mystatus_t status = 0;
        m_list = mycss_selectors_parse(m_selectors, MyENCODING_UTF_8, utf8.constData(), size_t(utf8.size()),
                                       &status);
        // The parser can return a list for bad input and mark it with a flag, so a non-null result
        // alone does not prove success.
        if (!m_list || MyCSS_FAILED(status) || (m_list->flags & MyCSS_SELECTORS_FLAGS_SELECTOR_BAD)) {
            // The destructor does not run when a constructor throws, so the list is released by
            // hand here.
            release();
            throw HtmlSelectorError(selector);
        }
    }
    ~SelectorList() { release(); }
    SelectorList(const SelectorList &) = delete;
    SelectorList &operator=(const SelectorList &) = delete;

    mycss_selectors_list_t *get() const { return m_list; }

private:
    void release()
    {
        if (m_list)
            mycss_selectors_list_destroy(m_selectors, m_list, true);
        m_list = nullptr;
    }

    mycss_selectors_t *m_selectors;
    mycss_selectors_list_t *m_list = nullptr;
};

} // namespace

HtmlNode::HtmlNode(std::shared_ptr<HtmlTree> tree, myhtml_tree_node *node)
    : m_tree(std::move(tree)), m_node(node)
{
}

HtmlNode::Kind HtmlNode::kind() const
{
    if (!m_node)
        return Kind::Other;
    // The document node is recognised by its address, before its tag id is considered.
    if (m_node == myhtml_tree_get_document(m_tree->tree()))
        return Kind::Document;
    switch (myhtml_node_tag_id(m_node)) {
    case MyHTML_TAG__TEXT:
        return Kind::Text;
    case MyHTML_TAG__COMMENT:
        return Kind::Comment;
    case MyHTML_TAG__UNDEF:
    case MyHTML_TAG__DOCTYPE:
    case MyHTML_TAG__END_OF_FILE:
        return Kind::Other;
    default:
        return Kind::Element;
    }
}

QString HtmlNode::tagName() const
{
    if (!isElement())
        return {};
    size_t length = 0;
    const char *name = myhtml_tag_name_by_id(m_tree->tree(), myhtml_node_tag_id(m_node), &length);
    return fromRaw(name, length).toLower();
}

QString HtmlNode::data() const
{
    if (!m_node)
        return {};
    size_t length = 0;
    const char *text = myhtml_node_text(m_node, &length);
    return fromRaw(text, length);
}

QString HtmlNode::text() const
{
    if (!m_node)
        return {};
    if (kind() == Kind::Text)
        return data();
    // Bytes are gathered first and decoded once at the end. Comments are skipped, though data()
    // would return their text.
    QByteArray utf8;
    forEachDescendant(m_node, [&utf8](myhtml_tree_node_t *node) {
        if (myhtml_node_tag_id(node) != MyHTML_TAG__TEXT)
            return;
        size_t length = 0;
        if (const char *text = myhtml_node_text(node, &length))
            utf8.append(text, qsizetype(length));
    });
    return QString::fromUtf8(utf8);
}

std::optional<QString> HtmlNode::attribute(const QString &name) const
{
    if (!isElement())
        return std::nullopt;
    // Names are lower-cased to match how the parser stores HTML attribute names.
    const QByteArray key = name.toLower().toUtf8();
    myhtml_tree_attr_t *attr = myhtml_attribute_by_key(m_node, key.constData(), size_t(key.size()));
    if (!attr)
        return std::nullopt;
    size_t length = 0;
    const char *value = myhtml_attribute_value(attr, &length);
    // An attribute present without a value, as in <input disabled>, gives an empty string, which
    // callers can tell apart from the nullopt of a missing one.
    return value ? QString::fromUtf8(value, qsizetype(length)) : QString();
}

QString HtmlNode::className() const
{
    return attribute(QStringLiteral("class")).value_or(QString());
}

QString HtmlNode::id() const
{
    return attribute(QStringLiteral("id")).value_or(QString());
}

HtmlNode HtmlNode::parent() const
{
    if (!m_node)
        return {};
    myhtml_tree_node_t *parent = myhtml_node_parent(m_node);
    return parent ? HtmlNode(m_tree, parent) : HtmlNode();
}

// The list is a snapshot, so a caller may remove nodes while looping over it.
QList<HtmlNode> HtmlNode::children() const
{
    QList<HtmlNode> nodes;
    if (!m_node)
        return nodes;
    for (myhtml_tree_node_t *child = myhtml_node_child(m_node); child; child = myhtml_node_next(child))
        nodes.append(HtmlNode(m_tree, child));
    return nodes;
}

// A null node returns before the selector is parsed, so even a malformed selector does not throw
// there.
QList<HtmlNode> HtmlNode::querySelectorAll(const QString &selector) const
{
    QList<HtmlNode> nodes;
    if (!m_node)
        return nodes;
    const SelectorList selectors(*m_tree, selector);
    myhtml_collection_t *found = nullptr;
    modest_finder_by_selectors_list(m_tree->finder(), m_node, selectors.get(), &found);
    if (!found)
        return nodes;
    // The set also folds duplicates: for "p, .a" a <p class="a"> matches twice but is returned
    // once.
    QSet<myhtml_tree_node_t *> matches;
    for (size_t i = 0; i < found->length; ++i)
        matches.insert(found->list[i]);
    myhtml_collection_destroy(found);
    // The finder walks once per selector of a list; the document's order is what callers expect.
    forEachDescendant(m_node, [&](myhtml_tree_node_t *node) {
        if (matches.contains(node))
            nodes.append(HtmlNode(m_tree, node));
    });
    return nodes;
}

// Runs the full query and takes its first result, so for "b, i" an i that comes earlier in the
// document wins over a later b.
HtmlNode HtmlNode::querySelector(const QString &selector) const
{
    const QList<HtmlNode> nodes = querySelectorAll(selector);
    return nodes.isEmpty() ? HtmlNode() : nodes.first();
}

void HtmlNode::remove()
{
    if (m_node && myhtml_node_parent(m_node))
        myhtml_node_remove(m_node);
}

void HtmlNode::replaceWith(const HtmlNode &replacement)
{
    // Both nodes must belong to the same tree, and this node needs a parent to give the
    // replacement a position.
    if (!m_node || replacement.isNull() || replacement.m_node == m_node || replacement.m_tree != m_tree ||
        !myhtml_node_parent(m_node))
        return;
    // A replacement still attached elsewhere is moved: it leaves its old parent before it is
    // linked in here.
    if (myhtml_node_parent(replacement.m_node))
        myhtml_node_remove(replacement.m_node);
    // The insertion comes first because this node marks the place, which is lost once it is
    // detached.
    myhtml_node_insert_before(m_node, replacement.m_node);
    myhtml_node_remove(m_node);
}

void HtmlNode::setText(const QString &text)
{
    if (!isElement())
        return;
    // Each removal makes the next sibling the first child, so the loop ends when none is left.
    while (myhtml_tree_node_t *child = myhtml_node_child(m_node))
        myhtml_node_remove(child);
    myhtml_tree_node_t *textNode =
        myhtml_node_create(m_tree->tree(), MyHTML_TAG__TEXT, MyHTML_NAMESPACE_HTML);
    const QByteArray utf8 = text.toUtf8();
    myhtml_node_text_set(textNode, utf8.constData(), size_t(utf8.size()), MyENCODING_UTF_8);
    myhtml_node_append_child(m_node, textNode);
}

void HtmlNode::setAttribute(const QString &name, const QString &value)
{
    if (!isElement())
        return;
    const QByteArray key = name.toLower().toUtf8();
    const QByteArray utf8 = value.toUtf8();
    // The old attribute goes first, since adding does not overwrite and would leave two with the
    // same key.
    myhtml_attribute_remove_by_key(m_node, key.constData(), size_t(key.size()));
    myhtml_attribute_add(m_node, key.constData(), size_t(key.size()), utf8.constData(), size_t(utf8.size()),
                         MyENCODING_UTF_8);
}

HtmlNode HtmlNode::createElement(const QString &tagName) const
{
    if (!m_node)
        return {};
    const QByteArray name = tagName.toLower().toUtf8();
    myhtml_tag_id_t id = myhtml_tag_id_by_name(m_tree->tree(), name.constData(), size_t(name.size()));
    if (id == MyHTML_TAG__UNDEF)
        id = MyHTML_TAG_SPAN; // a made-up name still gives an element, as browsers do
    return HtmlNode(m_tree, myhtml_node_create(m_tree->tree(), id, MyHTML_NAMESPACE_HTML));
}

HtmlNode HtmlNode::cloneDeep() const
{
    if (!m_node)
        return {};
    return HtmlNode(m_tree, myhtml_node_clone_deep(m_tree->tree(), m_node));
}

QString HtmlNode::outerHtml() const
{
    if (!m_node)
        return {};
    mycore_string_raw_t raw{};
    myhtml_serialization_tree_buffer(m_node, &raw);
    // The text is copied into the QString before the buffer is freed. The false argument frees the
    // buffer but not the struct, which lives on the stack.
    const QString html = fromRaw(raw.data, raw.length);
    mycore_string_raw_destroy(&raw, false);
    return html;
}

} // namespace hl::web
