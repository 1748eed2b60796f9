#pragma once

#include "features/ai/services/markmap_settings.h"

#include <QString>

namespace hl {

// The self-contained mind-map page. The Markdown travels as JSON data that the page's own script reads,
// so no text of it can end an element or run as markup or script.
class MarkmapPage
{
public:
    MarkmapPage() = delete;

    static QString html(const QString &markdown, const MarkmapSettings &settings);
};

} // namespace hl
