#pragma once

#include <QString>
#include <QStringList>

namespace hl::user_columns {

// The 24 columns of a `users` row, in the order of the profile record and of its map form.
const QStringList &all();
// The columns only the row's owner may read: the message-lock PIN, the provider keys and the
// calendar's refresh token.
const QStringList &secret();
// A select list of every column but the secret ones, for reading another user's row.
QString publicSelection();

} // namespace hl::user_columns
