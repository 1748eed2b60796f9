#pragma once

#include <QString>
#include <QStringList>

namespace hl::web {

// How HtmlToMarkdown writes each construct. The defaults are the common ones.
struct HtmlToMarkdownOptions
{
    enum class HeadingStyle { Atx, Setext };
    enum class CodeBlockStyle { Fenced, Indented };
    enum class LinkStyle { Inlined, Referenced };

    // Atx: "## Title"; Setext: underlined with "=" or "-" (levels 1 and 2 only, deeper levels use atx).
    HeadingStyle headingStyle = HeadingStyle::Atx;
    QString hr = QStringLiteral("* * *");
    QString bulletListMarker = QStringLiteral("*");
    CodeBlockStyle codeBlockStyle = CodeBlockStyle::Fenced;
    QString fence = QStringLiteral("```");
    QString emDelimiter = QStringLiteral("_");
    QString strongDelimiter = QStringLiteral("**");
    // Inlined: [text](url); Referenced: [text][1] with "[1]: url" lines at the end.
    LinkStyle linkStyle = LinkStyle::Inlined;
    // Elements dropped with everything inside them (lower-case tag names).
    QStringList ignore;
};

} // namespace hl::web
