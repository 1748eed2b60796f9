#pragma once

#include <QString>

namespace hl {

// What an answer's Markdown looks like before it is drawn: long source links shortened to their host,
// and line-break tags inside table rows turned into a visible separator the table can hold.
class SourceText
{
public:
    SourceText() = delete;

    static QString _processSourceText(const QString &text);
    // The host without a leading "www."; the input itself when it is no URL.
    static QString _extractDomain(const QString &url);
};

} // namespace hl
