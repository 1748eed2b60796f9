/*
 * Sets up and tears down the C objects needed to parse one HTML document and to run CSS selectors
 * on it. The constructor either ends with all five initialised or throws. parse() then fills the
 * tree, and release() frees everything.
 */
#include "web/html/html_tree.h"

#include "base/error/app_exception.h"

namespace hl::web {

HtmlTree::HtmlTree()
{
    m_html = myhtml_create();
    m_tree = myhtml_tree_create();
    m_css = mycss_create();
    m_cssEntry = mycss_entry_create();
    m_finder = modest_finder_create_simple();
    if (!m_html || !m_tree || !m_css || !m_cssEntry || !m_finder ||
        MyHTML_FAILED(myhtml_init(m_html, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0)) ||
        MyHTML_FAILED(myhtml_tree_init(m_tree, m_html)) || MyCSS_FAILED(mycss_init(m_css)) ||
        MyCSS_FAILED(mycss_entry_init(m_css, m_cssEntry))) {
        // A constructor that throws gets no destructor call, so whatever was created has to be
        // freed here.
        release();
        throw AppException(QStringLiteral("The HTML parser could not be set up"));
    }
}

HtmlTree::~HtmlTree()
{
    release();
}

void HtmlTree::release()
{
    // Frees in reverse order of creation, so the tree and the selector entry go before the objects
    // they were initialised with.
    if (m_finder)
        modest_finder_destroy(m_finder, true);
    if (m_cssEntry)
        mycss_entry_destroy(m_cssEntry, true);
    if (m_css)
        mycss_destroy(m_css, true);
    if (m_tree)
        myhtml_tree_destroy(m_tree);
    if (m_html)
        myhtml_destroy(m_html);
    m_finder = nullptr;
    m_cssEntry = nullptr;
    m_css = nullptr;
    m_tree = nullptr;
    m_html = nullptr;
}

void HtmlTree::parse(const QByteArray &utf8)
{
    if (MyHTML_FAILED(myhtml_parse(m_tree, MyENCODING_UTF_8, utf8.constData(), size_t(utf8.size()))))
        throw AppException(QStringLiteral("The HTML could not be parsed"));
}

} // namespace hl::web
