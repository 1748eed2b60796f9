#pragma once

#include <QString>

namespace hl::localbackend {

// The eleven-character video id of a YouTube watch, short-link, embed or shorts address; empty
// when the text is none of those. Only the video site's own hosts are accepted, since the id is all
// that is passed on.
QString youtubeVideoId(const QString &url);

} // namespace hl::localbackend
