#pragma once

#include <QUrl>

namespace hl {

// Opens the address in the user's browser when it is a web address (http or https); anything else
// is refused, so a link from outside data cannot start a program or open a local file.
bool openWebLink(const QUrl &url);

} // namespace hl
