#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <optional>
#include <vector>

namespace hl::localbackend {

// Statement parameters. Every value travels as text through PQexecParams, never inside the SQL:
// a null QVariant is SQL NULL; strings and byte arrays as they are; numbers and booleans in
// PostgreSQL's text form; JSON objects, arrays and documents as compact JSON text; date-times as
// ISO 8601 with offset.
using SqlParams = QList<QVariant>;

std::vector<std::optional<QByteArray>> encodeSqlParams(const SqlParams &params);

} // namespace hl::localbackend
