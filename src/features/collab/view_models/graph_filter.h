#pragma once

#include <QString>

namespace hl {

// What the graph's filter panel lets through: the kinds switched on, narrowed by a search text.
struct GraphFilter
{
    QString searchText;
    bool notes = true;
    bool canvases = true;
    bool pdfs = true;

    friend bool operator==(const GraphFilter &, const GraphFilter &) = default;
};

} // namespace hl
