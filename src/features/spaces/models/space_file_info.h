#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One file entry of a space, from a `space_files` row; its status is not kept.
struct SpaceFileInfo
{
    QString fileId;
    QString fileName;
    QString fileExt;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> url;

    // Missing texts of the id, name and kind read as the empty text.
    static SpaceFileInfo fromJson(const QJsonObject &row);
    // A YouTube transcript is the one kind of entry with a link.
    bool isYouTube() const { return url.has_value() && !url->isEmpty(); }

    friend bool operator==(const SpaceFileInfo &, const SpaceFileInfo &) = default;
};

} // namespace hl
