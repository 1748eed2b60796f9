#pragma once

#include <QColor>
#include <QIcon>

namespace hl {

// The small line icons of the chat surfaces (modes, sources, actions, rooms), drawn as vectors in one
// colour so they need no icon font and stay sharp at any size.
enum class ChatIcon {
    Globe,
    Note,
    Spaces,
    Pdf,
    Send,
    Plus,
    History,
    Copy,
    Tree,
    Link,
    Heart,
    Info,
    Chat,
    ChatOff,
    Close,
    Error,
    Book,
    ArrowUp,
    Star,
    StarOutline,
    More,
    Bin,
    Checklist,
};

QIcon chatIcon(ChatIcon icon, const QColor &colour);

} // namespace hl
