#pragma once

#include <QColor>

// The colours of the light theme and of every page, by what they are for. Style sheets take them
// through theme::styleSheet (ui/theme_style.h), painters take them as they are.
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
// The layer the calendar's user search dims the page with, and the face of a user found there.
inline constexpr QColor dimLayer{0x00, 0x00, 0x00, 0x80};
inline constexpr QColor followFace{0xBB, 0xDE, 0xFB};

// Dark panels with cards on them (the saved-scripts panel), their text (also any text, icon or spinner
// on a dark surface), and what marks a user's own script and a user's letter avatar there.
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

// Code in Markdown on light pages, in the One Light token colours: its text (also the language over
// it), keywords, literals, numbers, function names, strings and comments.
inline constexpr QColor lightCodeText{0x38, 0x3A, 0x42};
inline constexpr QColor lightCodeKeyword{0xA6, 0x26, 0xA4};
inline constexpr QColor lightCodeLiteral{0x01, 0x84, 0xBB};
inline constexpr QColor lightCodeNumber{0x98, 0x68, 0x01};
inline constexpr QColor lightCodeFunction{0x40, 0x78, 0xF2};
inline constexpr QColor lightCodeString{0x50, 0xA1, 0x4F};
inline constexpr QColor lightCodeComment{0xA0, 0xA1, 0xA7};

// Text on light pages, from the most to the least prominent: captions, subtitles and dates; quoted
// excerpts, snippets and quiet icons; times, counts and empty notes.
inline constexpr QColor secondaryText = hint;
inline constexpr QColor excerptText{0x61, 0x61, 0x61};
inline constexpr QColor faintText = grey;

// Surfaces on light pages: side panels and quiet cards; caption bars, replies and hovered buttons;
// chips, soft boxes and the faint outline of pending rows; a card under the pointer.
inline constexpr QColor panelBackground{0xFA, 0xFA, 0xFA};
inline constexpr QColor softBackground{0xF5, 0xF5, 0xF5};
inline constexpr QColor quietFill = lightGrey;
inline constexpr QColor cardHover{0xF5, 0xF9, 0xFF};
// Grey buttons and badges that carry white text: a button that only closes, a numbered badge.
inline constexpr QColor neutralButton = hint;
inline constexpr QColor neutralBadge = grey;
// Lines between parts and the borders of cards; filled the same, speech bubbles and the gap around
// pages. Dashed outlines, field borders and a disabled round button are darker.
inline constexpr QColor divider{0xE0, 0xE0, 0xE0};
inline constexpr QColor neutralFill = divider;
inline constexpr QColor strongBorder{0xBD, 0xBD, 0xBD};
// Markdown on light pages: the box behind code; the header row of a table and the bar over code with
// its language; the lines of a table.
inline constexpr QColor markdownCode = panelBackground;
inline constexpr QColor markdownHeader = lightGrey;
inline constexpr QColor markdownLine = divider;

// The accent: what is chosen, primary buttons; links, authors and sends; the pressed accent and the
// text of tags on their tint; chosen rows and entries; the solid buttons of a note's pane and its
// pressed shade (also the text of counts on a chosen tint); progress that is under way.
inline constexpr QColor accent = blue;
inline constexpr QColor link = lightBlue;
inline constexpr QColor accentStrong{0x02, 0x88, 0xD1};
inline constexpr QColor accentTint{0xE1, 0xF5, 0xFE};
inline constexpr QColor chosenBackground{0xE3, 0xF2, 0xFD};
inline constexpr QColor actionButton{0x19, 0x76, 0xD2};
inline constexpr QColor actionButtonPressed{0x15, 0x65, 0xC0};
inline constexpr QColor countText = actionButtonPressed;
inline constexpr QColor working{0x1E, 0x88, 0xE5};
// Text, icons and marks drawn on a coloured fill: on the accent's blues (primary and send buttons,
// ticked boxes, resize handles); on a fill whose hue says something (status chips, red badges, the
// discs of glyphs, the mark of a PDF).
inline constexpr QColor onAccent{0xFF, 0xFF, 0xFF};
inline constexpr QColor onColour{0xFF, 0xFF, 0xFF};
// White cards, boxes and floating bars on light pages.
inline constexpr QColor cardBackground = pageBackground;
// The search-mode toggles under a chat's input, on and off.
inline constexpr QColor modeToggleOn = accent;
inline constexpr QColor modeToggleOff = grey;

// Done, failed and needing care: a finished task; a failure's mark and a warning count; failed
// actions (delete, errors); an error sentence on a light page; the panel that holds an error.
inline constexpr QColor success{0x43, 0xA0, 0x47};
inline constexpr QColor alert{0xE5, 0x39, 0x35};
inline constexpr QColor danger = messageRed;
inline constexpr QColor dangerText{0xD3, 0x2F, 0x2F};
inline constexpr QColor errorPanel{0xFF, 0xEB, 0xEE};
inline constexpr QColor errorPanelBorder{0xFF, 0xCD, 0xD2};
inline constexpr QColor errorPanelText{0xB7, 0x1C, 0x1C};
inline constexpr QColor errorPanelMark{0xC6, 0x28, 0x28};
// A bar that offers to bring something back: its background, its border and button, its texts.
inline constexpr QColor warningBackground{0xFF, 0xF8, 0xE1};
inline constexpr QColor warning{0xFF, 0xB3, 0x00};
inline constexpr QColor warningText{0x5D, 0x40, 0x37};
inline constexpr QColor warningSoftText{0x6D, 0x4C, 0x41};

// Likes (on light and on dark) and the mark of a video link.
inline constexpr QColor likes{0xE9, 0x1E, 0x63};
inline constexpr QColor likesOnDark{0xF0, 0x62, 0x92};
inline constexpr QColor videoMark{0xFF, 0x00, 0x00};

// More dark surfaces, from the darkest: the note graph and the note viewer; buttons and menus drawn
// almost black; floating boxes; menus and dialogs (also the lines on dark); a hovered menu item.
inline constexpr QColor canvasDark{0x1E, 0x1E, 0x1E};
inline constexpr QColor nightSurface = text;
inline constexpr QColor floatingDark{0x2B, 0x2B, 0x2B};
inline constexpr QColor darkSurface = darkDialogRaised;
inline constexpr QColor darkSurfaceHover{0x61, 0x61, 0x61};
// Tabs on a dark panel, and the chosen one.
inline constexpr QColor darkTab{0x38, 0x38, 0x38};
inline constexpr QColor darkTabChosen{0x45, 0x45, 0x45};
// Text on dark surfaces besides the above: the names in lists; soft and secondary text; the lighter
// accent of icons and badges, links, and failures.
inline constexpr QColor listTextOnDark = lightGrey;
inline constexpr QColor softTextOnDark{0xE0, 0xE0, 0xE0};
inline constexpr QColor secondaryTextOnDark{0xBD, 0xBD, 0xBD};
inline constexpr QColor softAccentOnDark{0x90, 0xCA, 0xF9};
inline constexpr QColor linkOnDark = accentOnDark;
inline constexpr QColor dangerOnDark{0xEF, 0x53, 0x50};
// The blue-grey of the graph's filter panel: the panel, its fields, its captions.
inline constexpr QColor filterPanel{0x26, 0x32, 0x38};
inline constexpr QColor filterField{0x37, 0x47, 0x4F};
inline constexpr QColor filterText{0xB0, 0xBE, 0xC5};

// Icons: the ink of a toolbar's drawn icons on white; the usual icon on a dark panel.
inline constexpr QColor toolIcon = darkSurface;
inline constexpr QColor iconOnDark{0xFF, 0xFF, 0xFF, 0xB3}; // white at 70 %
// Drop shadows drawn in steps: black at `alpha`.
constexpr QColor shadowShade(int alpha)
{
    return {0x00, 0x00, 0x00, alpha};
}
// What dims a page under a dialog, and the shadow of a floating box.
inline constexpr QColor scrim{0x00, 0x00, 0x00, 0x8A};
inline constexpr QColor popupShadow{0x00, 0x00, 0x00, 140};
// The kinds of a note's sources and of graph vertices: notes, drawings, PDFs (read, or still unread),
// anything else.
inline constexpr QColor noteKind = accent;
inline constexpr QColor canvasKind{0x9C, 0x27, 0xB0};
inline constexpr QColor pdfKind = danger;
inline constexpr QColor pdfKindReady = messageGreen;
inline constexpr QColor otherKind = grey;
// The icons of a space's files by kind: notes and documents, PDFs, spreadsheets, slides, anything
// else (on the dark files panel).
inline constexpr QColor fileDocument = accent;
inline constexpr QColor filePdf = danger;
inline constexpr QColor fileSpreadsheet = messageGreen;
inline constexpr QColor fileSlides = messageOrange;
inline constexpr QColor fileOther = iconOnDark;
// The marks of rows in the note tree: folders, PDFs, drawings; and the badge that follows a drag.
inline constexpr QColor folderMark = warning;
inline constexpr QColor pdfMark = alert;
inline constexpr QColor canvasMark = softAccentOnDark;
inline constexpr QColor dragBadge{0x26, 0x32, 0x38, 230};
// The note graph: its edges and the outline of its vertices.
inline constexpr QColor graphEdge{0x90, 0xA4, 0xAE, 150};
inline constexpr QColor graphNodeOutline = text;
// A switch on a dark panel: its track when on and off, its thumb when off (on, it is the accent).
inline constexpr QColor switchTrackOn{0x21, 0x96, 0xF3, 150};
inline constexpr QColor switchTrackOff{0x54, 0x6E, 0x7A};
inline constexpr QColor switchThumbOff{0xEC, 0xEF, 0xF1};
// The actions of a note's pane that have their own colour: fork and history.
inline constexpr QColor forkAction{0xE6, 0x4A, 0x19};
inline constexpr QColor historyAction{0x3F, 0x51, 0xB5};
// A saved conversation's star.
inline constexpr QColor starred{0xFF, 0xC1, 0x07};
// The initials of a person without a picture: the disc and the letters.
inline constexpr QColor avatarFill{0xBB, 0xDE, 0xFB};
inline constexpr QColor avatarInk{0x0D, 0x47, 0xA1};
// Search hits on a PDF page: the current one, the others.
inline constexpr QColor searchHitCurrent{0xFF, 0x98, 0x00, 140};
inline constexpr QColor searchHit{0xFF, 0xEB, 0x3B, 110};
// The steps of reading a PDF that have their own colour, and the light shades of progress bars
// behind the failed, done and working colours.
inline constexpr QColor pdfExtracting{0xFB, 0x8C, 0x00};
inline constexpr QColor pdfEmbedding{0x8E, 0x24, 0xAA};
inline constexpr QColor alertTint{0xEF, 0x9A, 0x9A};
inline constexpr QColor successTint{0xA5, 0xD6, 0xA7};
inline constexpr QColor workingTint = softAccentOnDark;

// The scenario run's views: the progress and results boxes, a result card, the variables overlay
// (black at 80 %, its header, its entries), a cell's output (error and output borders, header tints,
// the light shades of their titles) and the light red of an error's text.
inline constexpr QColor runPanel{0x21, 0x21, 0x21};
inline constexpr QColor resultCard{0x42, 0x42, 0x42};
inline constexpr QColor variablesOverlay{0x00, 0x00, 0x00, 204};
inline constexpr QColor variablesHeader{0x42, 0x42, 0x42, 230};
inline constexpr QColor variablesEntry{0x42, 0x42, 0x42, 128};
inline constexpr QColor variablesBorder{0x9E, 0x9E, 0x9E, 110};
inline constexpr QColor cellErrorBorder{0xC6, 0x28, 0x28};
inline constexpr QColor cellOutputBorder{0x2E, 0x7D, 0x32};
inline constexpr QColor cellErrorHeader{0xB7, 0x1C, 0x1C, 77};
inline constexpr QColor cellOutputHeader{0x1B, 0x5E, 0x20, 77};
inline constexpr QColor cellErrorTitle{0xE5, 0x73, 0x73};
inline constexpr QColor cellOutputTitle{0x81, 0xC7, 0x84};
inline constexpr QColor cellErrorText{0xEF, 0x9A, 0x9A};
inline constexpr QColor cellOutputBox{0x00, 0x00, 0x00, 222};

// The scenario canvas: script nodes written here and taken from storage, the chosen connection
// source, the edges and their heads, an edge's delete button, the add button of an empty canvas.
inline constexpr QColor scriptNodeCustom{0x9C, 0x27, 0xB0};
inline constexpr QColor scriptNodeStored{0x21, 0x96, 0xF3};
inline constexpr QColor scriptNodeSelected{0xFF, 0x98, 0x00};
inline constexpr QColor scenarioEdge{0x21, 0x96, 0xF3, 179}; // blue at 70 %
inline constexpr QColor scenarioEdgeHead{0x21, 0x96, 0xF3};
inline constexpr QColor scenarioEdgeDelete{0xF4, 0x43, 0x36, 204}; // red at 80 %
inline constexpr QColor scenarioAddButton{0x00, 0x00, 0x00};
inline constexpr QColor onScenarioMark{0xFF, 0xFF, 0xFF};

// Style sheets of pages and bars: black text (a question card, a note's body), the answer's text
// (black at 87 %); the shades behind the navigation rail and the chat sidebar (black at 87 % and 81 %),
// the note sidebar (grey 900 at 92 %) and the graph's hover card; the rail's hovered button, a line on
// a dark panel, the pressed action of a coloured bar, a field's underline on a dark dialog.
inline constexpr QColor strongText{0x00, 0x00, 0x00};
inline constexpr QColor readingText{0x00, 0x00, 0x00, 222};
inline constexpr QColor railBackground{0x00, 0x00, 0x00, 222};
inline constexpr QColor chatSidebarBackground{0x00, 0x00, 0x00, 207};
inline constexpr QColor sidebarBackground{0x21, 0x21, 0x21, 235};
inline constexpr QColor hoverCardBackground{0x14, 0x14, 0x14, 220};
inline constexpr QColor railHover{0xFF, 0xFF, 0xFF, 30};
inline constexpr QColor dividerOnDark{0xFF, 0xFF, 0xFF, 31};
inline constexpr QColor pressedOnColour{0xFF, 0xFF, 0xFF, 40};
inline constexpr QColor underlineOnDark{0xFF, 0xFF, 0xFF, 97}; // white at 38 %
// Tints behind a failed action and behind a badge on a dark viewer (the accent at 20 %).
inline constexpr QColor dangerTint{0xF4, 0x43, 0x36, 30};
inline constexpr QColor accentWash{0x21, 0x96, 0xF3, 51};
// The search modes of the chat input (web, space, PDF), and the PDF chunks of a source.
inline constexpr QColor webSearchMode = messageGreen;
inline constexpr QColor spaceSearchMode = canvasKind;
inline constexpr QColor pdfSearchMode = messageRed;
inline constexpr QColor pdfChunk = messageOrange;
inline constexpr QColor pdfChunkTint{0xFF, 0xF3, 0xE0};

// Muted marks (an image that could not be loaded, a reading step not known) and the sentence under
// such an image. A note's body: a link, the text of a ticked checklist line, the border of an unticked
// box; the marks on the toolbar's text-colour and highlight buttons.
inline constexpr QColor mutedMark{0xA0, 0xA0, 0xA4};
inline constexpr QColor mutedMarkText{0x80, 0x80, 0x80};
inline constexpr QColor noteLink{0x00, 0x00, 0xFF};
inline constexpr QColor tickedText = mutedMark;
inline constexpr QColor checkBoxBorder = mutedMarkText;
inline constexpr QColor textColourMark{0xFF, 0x00, 0x00};
inline constexpr QColor highlightMark{0xFF, 0xFF, 0x00};

// Painted marks: the spokes of a busy spinner, a ticked checklist box, the chosen and hovered rows
// of the note tree, the border of a chosen space card.
inline constexpr QColor spinnerSpoke{0x99, 0x99, 0x99};
inline constexpr QColor checkTick = accentOnDark;
inline constexpr QColor noteTreeChosen = switchTrackOff;
inline constexpr QColor noteTreeHover{0xFF, 0xFF, 0xFF, 18};
inline constexpr QColor chosenCardBorder{0x64, 0xB5, 0xF6};

} // namespace hl::theme
