#pragma once

#include <QColor>
#include <QIcon>

namespace hl {

// The line icons of the editor pane's switch and floating buttons, drawn as vectors in one colour.
enum class NotePaneGlyph {
    Fork,
    PullRequest,
    Merge,
    SpeechBubble,
    History,
    Globe,
    Lock,
    Plus,
    Close,
};

QIcon notePaneGlyphIcon(NotePaneGlyph glyph, const QColor &colour);

} // namespace hl
