#pragma once

#include <QColor>

// The few colours the light theme and the shared widgets are built from.
namespace hl::theme {

inline constexpr QColor pageBackground{0xFF, 0xFF, 0xFF};
inline constexpr QColor text{0x21, 0x21, 0x21};
inline constexpr QColor hint{0x75, 0x75, 0x75};
inline constexpr QColor lightGrey{0xEE, 0xEE, 0xEE};
inline constexpr QColor grey{0x9E, 0x9E, 0x9E};
inline constexpr QColor blue{0x21, 0x96, 0xF3};
inline constexpr QColor lightBlue{0x03, 0xA9, 0xF4};
inline constexpr QColor selection{0x21, 0x96, 0xF3, 77}; // blue at 30 %
// What marks the keyboard focus on buttons and links; it stands out on white, grey and light blue.
inline constexpr QColor focus{0x01, 0x57, 0x9B};

// Rows of lists on dark panels: under the pointer, and chosen (with their text).
inline constexpr QColor rowHoverOnDark{0xFF, 0xFF, 0xFF, 20};
inline constexpr QColor rowChosenOnDark{0x21, 0x96, 0xF3, 40};
inline constexpr QColor rowChosenTextOnDark{0x81, 0xD4, 0xFA};
// Rows of lists on light pages: under the pointer.
inline constexpr QColor rowHover{0x00, 0x00, 0x00, 10};

// Direct messages: the viewer's own bubbles (white text) and the partner's (black text), and the shade
// over a locked conversation.
inline constexpr QColor ownBubble{0x02, 0x88, 0xD1};
inline constexpr QColor otherBubble{0xE0, 0xE0, 0xE0};
inline constexpr QColor lockShade{0x00, 0x00, 0x00, 0xCC};

// Message bars: the default, and the colours pages use for done, partly failed and failed.
inline constexpr QColor messageDark{0x32, 0x32, 0x32};
inline constexpr QColor messageGreen{0x4C, 0xAF, 0x50};
inline constexpr QColor messageOrange{0xFF, 0x98, 0x00};
inline constexpr QColor messageRed{0xF4, 0x43, 0x36};

} // namespace hl::theme
