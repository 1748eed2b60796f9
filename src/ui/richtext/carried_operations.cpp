/*
 * Keeps anchored operations in step with text edits by shifting their positions.
 */
#include "ui/richtext/carried_operations.h"

namespace hl::richtext {

void CarriedOperations::append(int position, const document::DeltaOperation &operation)
{
    m_items.append({position, operation});
}

void CarriedOperations::contentsChanged(int position, int removed, int added)
{
    if (removed == added)
        return;
    for (Anchored &item : m_items) {
        if (item.position <= position)
            continue;
        // With position 5, removed 3 and added 1, an item at 9 moves to 7 and one at 6 to 5.
        if (item.position >= position + removed)
            item.position += added - removed;
        else
            item.position = position;
    }
}

} // namespace hl::richtext
