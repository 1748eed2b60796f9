#pragma once

#include <QString>

namespace hl {

// One heading section of one extracted web page.
struct MarkdownSection
{
    // The heading's text without any "#", or "(도입부)" for the text before the first heading.
    QString title;
    // The heading line and every line up to the next heading, trimmed.
    QString content;
    QString url;

    friend bool operator==(const MarkdownSection &, const MarkdownSection &) = default;
};

} // namespace hl
