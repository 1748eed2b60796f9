#pragma once

#include <QStringView>

namespace hl::document {

// Trims white space the way note texts were always trimmed: Unicode spaces and the byte-order mark.
QStringView trimWhiteSpace(QStringView text);

} // namespace hl::document
