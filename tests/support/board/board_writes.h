#pragma once

#include "features/board/models/board_model.h"

#include <QString>

#include <optional>

namespace hl::test {

class BoardUser;

// A post of `author` in the third tab with a one-line body, not yet written; an anonymous one goes by
// the alias "ghost".
BoardModel draftPost(const BoardUser &author, const QString &title, bool anonymous);
// Writes the draft through the board repository as `author`; returns the post's id.
QString postAs(BoardUser &author, const QString &title, bool anonymous);
// Writes a comment (a reply when `parentId` is given) through the post's comment view model as
// `author`, under the alias "ghost" when anonymous; returns its id.
QString commentAs(BoardUser &author, const QString &postId, const QString &text, bool anonymous,
                  const std::optional<QString> &parentId = std::nullopt);

} // namespace hl::test
