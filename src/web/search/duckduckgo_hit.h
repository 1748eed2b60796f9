#pragma once

#include <QString>

namespace hl::web {

// One hit of a DuckDuckGo text search, in the engine's words.
struct DuckDuckGoHit
{
    QString title;
    // The target address, unwrapped from DuckDuckGo's redirect link.
    QString href;
    QString body;
};

} // namespace hl::web
