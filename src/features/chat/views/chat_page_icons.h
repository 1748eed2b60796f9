#pragma once

#include <QColor>
#include <QIcon>

namespace hl {

// The line icons of the chat page, drawn at any size in one colour.
enum class ChatPageIcon {
    Globe,
    Book,
    Spaces,
    Send,
    Star,
    StarOutline,
    Bubble,
    More,
    Bin,
    Checklist,
    Close,
    Copy,
    Tree
};

QIcon chatPageIcon(ChatPageIcon icon, const QColor &colour);

} // namespace hl
