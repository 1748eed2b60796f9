#pragma once

#include <modest/finder/finder.h>
#include <mycss/mycss.h>
#include <mycss/selectors/init.h>
#include <myhtml/myhtml.h>
#include <myhtml/serialization.h>

#include <QByteArray>

namespace hl::web {

// The Modest objects behind one parsed document: parser, tree, selector parser and finder. Shared by
// every node handle of the document, so a node never outlives the memory it points into. Detached
// nodes stay in the tree's pools until the tree goes, which keeps stale handles harmless.
class HtmlTree
{
public:
    HtmlTree();
    ~HtmlTree();
    HtmlTree(const HtmlTree &) = delete;
    HtmlTree &operator=(const HtmlTree &) = delete;

    // The bytes as UTF-8 HTML; a parse failure throws AppException.
    void parse(const QByteArray &utf8);

    myhtml_tree_t *tree() const { return m_tree; }
    mycss_entry_t *cssEntry() const { return m_cssEntry; }
    modest_finder_t *finder() const { return m_finder; }

private:
    void release();

    myhtml_t *m_html = nullptr;
    myhtml_tree_t *m_tree = nullptr;
    mycss_t *m_css = nullptr;
    mycss_entry_t *m_cssEntry = nullptr;
    modest_finder_t *m_finder = nullptr;
};

} // namespace hl::web
