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

// Dark dialogs (their text: textOnDark, hintOnDark): the dialog, a box raised on it, and what stands out
// there.
inline constexpr QColor darkDialog{0x30, 0x30, 0x30};
inline constexpr QColor darkDialogRaised{0x42, 0x42, 0x42};
inline constexpr QColor accentOnDark{0x81, 0xD4, 0xFA};

// The calendar: text on an appointment's own colour, days off, the line at the current time, and the
// day number of today on its light blue circle.
inline constexpr QColor onTile{0xFF, 0xFF, 0xFF};
inline constexpr QColor nonWorkingDay{0xF5, 0xF5, 0xF5};
inline constexpr QColor currentTime{0xE5, 0x39, 0x35};
inline constexpr QColor todayText{0x0D, 0x47, 0xA1};

// Dark panels with cards on them (the saved-scripts panel), their text, and what marks a user's own
// script and a user's letter avatar there.
inline constexpr QColor darkPanel{0x1E, 0x1E, 0x1E};
inline constexpr QColor darkCard{0x2C, 0x2C, 0x2E};
inline constexpr QColor textOnDark{0xFF, 0xFF, 0xFF};
inline constexpr QColor hintOnDark{0xFF, 0xFF, 0xFF, 153};
inline constexpr QColor ownScript{0x67, 0x3A, 0xB7};
inline constexpr QColor avatarOnDark{0x71, 0x71, 0x75};

// The dark script editor: its panel, its cards and the code they hold, in the One Dark token colours.
inline constexpr QColor editorPanel{0x12, 0x12, 0x12};
inline constexpr QColor editorCard{0x1A, 0x1A, 0x1A};
inline constexpr QColor editorBorder{0x33, 0x33, 0x33};
inline constexpr QColor editorText{0xE0, 0xE0, 0xE0};
inline constexpr QColor codeBackground{0x1E, 0x1E, 0x1E};
inline constexpr QColor codeText{0xAB, 0xB2, 0xBF};
inline constexpr QColor codeComment{0x5C, 0x63, 0x70};
inline constexpr QColor codeKeyword{0xC6, 0x78, 0xDD};
inline constexpr QColor codeString{0x98, 0xC3, 0x79};
inline constexpr QColor codeNumber{0xD1, 0x9A, 0x66};
inline constexpr QColor codeBuiltin{0xE6, 0xC0, 0x7B};
inline constexpr QColor codeName{0xE0, 0x6C, 0x75};
inline constexpr QColor codeLiteral{0x56, 0xB6, 0xC2};
inline constexpr QColor codeSymbol{0x61, 0xAE, 0xEE};
inline constexpr QColor codeLineNumber{0x80, 0x80, 0x80};
inline constexpr QColor sessionActive{0x4C, 0xAF, 0x50};
inline constexpr QColor sessionInactive{0xF4, 0x43, 0x36};

} // namespace hl::theme
