#pragma once

#include <QColor>
#include <QIcon>

namespace hl {

// The line icons of the chat page, drawn at any size in one colour.
enum class ChatIcon {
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

QIcon chatIcon(ChatIcon icon, const QColor &colour);

} // namespace hl
