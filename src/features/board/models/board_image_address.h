#pragma once

#include <QString>
#include <QUrl>

namespace hl {

// The address of a picture named by a stored row (an avatar, an image of a post) when it may be
// drawn: a public object of the project's own storage, served by `backendUrl`. Anything else, above
// all a path on this machine or another host, gives nothing, so a row can neither make the board read
// a local file nor make every reader's client fetch from an address of the writer's choosing.
QString drawableImageAddress(const QString &stored, const QUrl &backendUrl);

} // namespace hl
