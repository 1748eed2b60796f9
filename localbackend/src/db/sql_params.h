#pragma once

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>
#include <QVariant>

#include <optional>

namespace hl::localbackend {

// Statement parameters. Every value travels as text through PQexecParams, never inside the SQL:
// a null QVariant is SQL NULL; strings and byte arrays as they are; numbers and booleans in
// PostgreSQL's text form; JSON objects, arrays and documents as compact JSON text; date-times as
// ISO 8601 with offset.
using SqlParams = QList<QVariant>;

// Room for the parameters of the usual statements without an allocation of its own.
using EncodedSqlParams = QVarLengthArray<std::optional<QByteArray>, 8>;

EncodedSqlParams encodeSqlParams(const SqlParams &params);

} // namespace hl::localbackend
