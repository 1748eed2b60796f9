#pragma once

#include "document/delta_operation.h"

#include <QList>

namespace hl::richtext {

// Elements of a document that take no position (neither text nor embed): the text layer cannot hold
// them, so they wait here at the position they stood at and are written back there, moving with
// the edits around them.
class CarriedOperations
{
public:
    struct Anchored
    {
        int position = 0;
        document::DeltaOperation operation;
    };

    void clear() { m_items.clear(); }
    void append(int position, const document::DeltaOperation &operation);
    bool isEmpty() const { return m_items.isEmpty(); }
    // In document order; several at one position keep their order.
    const QList<Anchored> &items() const { return m_items; }

    // The text changed at `position`: `removed` characters became `added` ones. An element inside a
    // removed stretch moves to its start.
    void contentsChanged(int position, int removed, int added);

private:
    QList<Anchored> m_items;
};

} // namespace hl::richtext
