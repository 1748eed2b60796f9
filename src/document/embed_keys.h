#pragma once

#include <QLatin1StringView>

namespace hl::document {

// The embed types the notes screen writes; other editors' embeds may appear in pasted documents.
inline constexpr QLatin1StringView kNoteLinkKey{"noteLink"};
inline constexpr QLatin1StringView kCanvasLinkKey{"canvasLink"};
inline constexpr QLatin1StringView kPdfLinkKey{"pdfLink"};
inline constexpr QLatin1StringView kImageKey{"image"};

// Each embed is one position of the document and one character of its plain text.
inline constexpr char16_t kObjectReplacement = u'\uFFFC';

} // namespace hl::document
