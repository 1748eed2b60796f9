#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace hl {

// A note as the ranking prompt shows it to the model: the caller's notes are read into this shape, so
// that the prompts need nothing from the notes feature.
struct RankingNote
{
    // None for a note not saved yet; the prompt then says "null".
    std::optional<QString> id;
    QString title;
    // The note document: its delta operations.
    QJsonArray content;
    QDateTime createdAt;
};

} // namespace hl
