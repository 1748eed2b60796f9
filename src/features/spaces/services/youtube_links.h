#pragma once

#include <QString>

#include <optional>

namespace hl::youtube_links {

// Whether the text starts like a video address of the site: optional "http://" or "https://",
// optional "www.", then "youtube.com/watch?v=", "youtube.com/embed/" or "youtu.be/", then an
// eleven-character id (letters, digits, "_", "-"); letter case is ignored, anything may follow.
bool isValidYouTubeUrl(const QString &url);

// The video id of such an address (also "m." and "shorts/" forms); none when there is none.
std::optional<QString> videoIdOf(const QString &url);

// "mm:ss" with minutes never folded into hours: 0 → "00:00", 3725 → "62:05", 6000 → "100:00".
QString formatDuration(double seconds);

} // namespace hl::youtube_links
