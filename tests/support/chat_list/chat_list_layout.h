#pragma once

#include <QString>

namespace hl {
class ChatMessageList;
}

namespace hl::test {

// What is wrong with how the list stacks its rows, or an empty text: each row as wide as the list
// and as tall as its drawing at that width, 10 pixels below the one before, and the newest one in view
// at the bottom end.
QString chatListLayoutProblem(const ChatMessageList &list);

} // namespace hl::test
