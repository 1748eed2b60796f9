#pragma once

#include <QColor>
#include <QIcon>

namespace hl {

// The small line icons of the chat panels (modes, sources, actions), drawn as vectors in one colour
// so they need no icon font and stay sharp at any size.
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
};

QIcon chatIcon(ChatIcon icon, const QColor &colour);

} // namespace hl
