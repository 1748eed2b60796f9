#pragma once

#include <QString>

namespace hl::test {

// The Markdown a mind-map page carries in its JSON data element; a null text when the element is
// missing or its JSON does not parse.
QString markdownOfPage(const QString &html);

} // namespace hl::test
