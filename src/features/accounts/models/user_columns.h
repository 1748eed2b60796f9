#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace hl::user_columns {

// One column of a `users` row and the profile field it fills.
struct Column
{
    using Field = std::variant<QString UserProfileModel::*, std::optional<QString> UserProfileModel::*,
                               bool UserProfileModel::*, std::optional<qint64> UserProfileModel::*>;

    QString name;
    Field field;
    // Only the row's owner may read it: the message-lock PIN, the provider keys and the calendar's
    // refresh token.
    bool secret = false;
};

// The 24 columns, in the order of the profile record and of its map form: the one list that reading,
// writing and selecting a row follow.
const std::vector<Column> &table();
// Their names.
const QStringList &all();
// The names of the secret ones.
const QStringList &secret();
// A select list of every column but the secret ones, for reading another user's row.
QString publicSelection();

} // namespace hl::user_columns
