/*
 * Names output keys: an alias wins, then an embed's relation or an aggregate's function, else the
 * field's last JSON key or column.
 */
#include "rest/query_syntax.h"

namespace hl::localbackend::rest {

QString Field::outputName() const
{
    return path.isEmpty() ? name : path.last().key;
}

QString SelectItem::outputName() const
{
    if (!alias.isEmpty())
        return alias;
    switch (kind) {
    case Kind::Embed:
        return relation;
    case Kind::Aggregate:
        return aggregate;
    default:
        return field.outputName();
    }
}

} // namespace hl::localbackend::rest
