#pragma once

#include <QString>

namespace hl {

// The address of a picture named by a stored row (an avatar, an image of a post) when it may be
// drawn: an https address, or the backend's own public storage. Anything else, above all a path on
// this machine, gives nothing, so a row can never make the board read a local file.
QString drawableImageAddress(const QString &stored);

} // namespace hl
