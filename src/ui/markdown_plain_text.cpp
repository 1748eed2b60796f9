/*
 * Lets Qt parse the Markdown into a temporary document and returns that document's text, trimmed.
 */
#include "ui/markdown_plain_text.h"

#include <QTextDocument>

namespace hl {

QString markdownPlainText(const QString &markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    return document.toPlainText().trimmed();
}

} // namespace hl
