#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One piece of space content (a document's text, a transcript, a note) on its way to its `space_files`
// row and its chunks.
struct SpaceContentItem
{
    QString spaceId;
    // Known before anything is written, so that every later step finds the row by it.
    QString fileId;
    QString fileName;
    QString fileExt;
    // Written only when set (transcripts carry them).
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> url;
    QString text;
    // Added to every chunk's metadata.
    QJsonObject metadata;
};

} // namespace hl
