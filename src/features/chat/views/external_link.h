#pragma once

#include <QUrl>

namespace hl {

// Opens an address from an answer or a panel with the platform's default handler, but only a web or
// mail address: a stored link must never start a local program or open a local file. False when the
// address was refused or the platform could not open it.
bool openExternalLink(const QUrl &url);

} // namespace hl
