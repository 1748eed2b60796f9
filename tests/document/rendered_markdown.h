#pragma once

#include <QString>
#include <QStringList>

namespace hl::test {

// Renders Markdown with Qt's own reader (GitHub dialect) and describes each block as
// "<kind>|<text>", the text marked with "{flags}" where its format changes: b bold, i italic,
// s strike, c code, l:<href> link; an image reads "{img:<source>}".
QStringList renderedMarkdown(const QString &markdown);

} // namespace hl::test
