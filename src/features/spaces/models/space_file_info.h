#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One file entry of a space, from a `space_files` row.
struct SpaceFileInfo
{
    static const QString failedStatus;
    // What a listed entry whose processing failed says.
    static const QString failedText;

    QString fileId;
    QString fileName;
    QString fileExt;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> url;
    // "pending", "processed" or "error"; none when the row did not carry it.
    std::optional<QString> status;

    // Missing texts of the id, name and kind read as the empty text.
    static SpaceFileInfo fromJson(const QJsonObject &row);
    // A YouTube transcript is the one kind of entry with a link.
    bool isYouTube() const { return url.has_value() && !url->isEmpty(); }
    // Its text never reached the chunk store, so searches never find it.
    bool failed() const { return status == failedStatus; }

    friend bool operator==(const SpaceFileInfo &, const SpaceFileInfo &) = default;
};

} // namespace hl
