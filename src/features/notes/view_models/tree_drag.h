#pragma once

#include <QString>

namespace hl {

// The kinds of rows of the notes tree that can be dragged.
enum class TreeItemKind { folder, note, canvas, pdf };

// What a dragged tree row carries: its kind, its id, and for canvases its position in the list as the
// tree last showed it (-1 when unknown).
struct TreeDrag
{
    TreeItemKind kind = TreeItemKind::note;
    QString id;
    int index = -1;
};

} // namespace hl
