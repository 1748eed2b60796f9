#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace hl::backend {

// How filter values are written on the wire. A value at the top level of the query string is taken
// verbatim by the server; inside an or/and tree or an in-list it ends at the next ',' or ')', so
// there it is quoted whenever it could be misread.

// The text form of one value: null, true/false, numbers, dates in ISO form, lists as array
// literals {a,b}, JSON objects and arrays as compact JSON, anything else as its text.
QString filterText(const QVariant &value);

// A value as it must appear inside a tree or list: quoted, with '\' and '"' escaped, when it is
// empty, looks like null, or holds a separator, a quote, a brace or white space.
QString treeValueText(const QString &text);

// The parenthesised list of an `in` filter.
QString inListText(const QVariantList &values);

} // namespace hl::backend
