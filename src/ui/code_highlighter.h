#pragma once

#include <QSyntaxHighlighter>

namespace hl {

// Colours the fenced code blocks of a document in the Atom One Light scheme: keywords, strings,
// comments, numbers and called names, with one rule set that fits the common languages. Blocks outside
// code are left alone, and only the blocks that changed are coloured again.
class CodeHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit CodeHighlighter(QTextDocument *document);

    // Whether the block belongs to a fenced or indented code block.
    static bool isCode(const QTextBlock &block);

protected:
    void highlightBlock(const QString &text) override;
};

} // namespace hl
