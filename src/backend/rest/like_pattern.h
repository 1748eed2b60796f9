#pragma once

#include <QString>

namespace hl::backend {

// Text from a user or a model meant literally inside a like/ilike pattern: '\', '%' and '_' are
// escaped. The server turns every '*' of a pattern into '%', so a literal '*' cannot be written;
// it becomes '_' (one character of any kind) rather than a wildcard over any length.
QString likeLiteral(const QString &text);

// The pattern "contains this text", taken literally: "%" + likeLiteral(text) + "%".
QString likeContaining(const QString &text);

} // namespace hl::backend
