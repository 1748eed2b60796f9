#pragma once

#include <QJsonArray>
#include <QString>

namespace hl::bench {

// A long note's stored content: `lines` lines of mixed formatting ("<topic> 00042: the plan for" and a
// bold "next quarter"), a header every tenth line and a note link every hundredth. The default is
// about a million characters.
QJsonArray longNoteContent(const QString &topic, int lines = 27000);

} // namespace hl::bench
