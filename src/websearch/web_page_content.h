#pragma once

#include <QString>

namespace hl {

// One extracted web page. Two records with the same fields are still different entries, so there is
// deliberately no equality.
struct WebPageContent
{
    // The address the page was fetched from, as the caller gave it.
    QString url;
    // "제목 없음" when the page offered none.
    QString title;
    // The main text as plain text.
    QString content;
    // The main content as Markdown (the plain text when the Markdown came out too short).
    QString markdown;
};

} // namespace hl
