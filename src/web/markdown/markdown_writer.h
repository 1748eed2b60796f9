#pragma once

#include "web/markdown/html_to_markdown_options.h"
#include "web/markdown/markdown_node.h"

#include <QString>
#include <QStringList>

namespace hl::web {

// Writes a MarkdownNode tree as Markdown with the given options. One writer per document: link
// references of the referenced style are numbered across the whole document.
class MarkdownWriter
{
public:
    explicit MarkdownWriter(HtmlToMarkdownOptions options);

    QString write(const MarkdownNode &root);

private:
    QString children(const MarkdownNode &node);
    QString node(const MarkdownNode &node, const MarkdownNode &parent, qsizetype index);
    QString element(const MarkdownNode &node, const MarkdownNode &parent, qsizetype index);

    QString heading(const MarkdownNode &node, int level);
    QString listItem(const MarkdownNode &node, const MarkdownNode &parent, qsizetype index);
    QString list(const MarkdownNode &node, const MarkdownNode &parent, qsizetype index);
    QString blockquote(const MarkdownNode &node);
    QString codeBlock(const MarkdownNode &node) const;
    QString inlineCode(const MarkdownNode &node) const;
    QString link(const MarkdownNode &node);
    QString image(const MarkdownNode &node) const;
    QString table(const MarkdownNode &node);
    QString tableCell(const MarkdownNode &cell);

    HtmlToMarkdownOptions m_options;
    QStringList m_references;
};

} // namespace hl::web
