#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace hl {

// One `notes` row.
struct NoteModel
{
    // None until the row is inserted.
    std::optional<QString> id;
    QString title;
    // The note document: its delta operations, as stored in the row.
    QJsonArray content;
    QDateTime createdAt;
};

} // namespace hl
