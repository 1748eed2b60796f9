#pragma once

#include <QString>

namespace hl::test {

// One organic hit the fake search engine lists. Title and snippet are HTML, as the engine writes
// them (with <b> around matched words).
struct FakeSearchHit
{
    QString titleHtml;
    QString url;
    QString snippetHtml;
};

} // namespace hl::test
