#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace hl {

// An application/x-www-form-urlencoded body (or a URL's query) of `fields`, in their order: each name
// and value percent-encoded as UTF-8, so '&', '=' and '+' in a value stay part of it.
QByteArray formBody(const QList<std::pair<QString, QString>> &fields);

} // namespace hl
