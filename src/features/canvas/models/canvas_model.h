#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One drawing of a user: a `canvases` row with its scene as JSON text in `content`.
struct CanvasModel
{
    // What copyWith() changes. `folderId` tells an absent argument (keep the folder) from one given
    // as none (move the canvas to the root).
    struct Changes
    {
        std::optional<QString> creatorId;
        std::optional<std::optional<QString>> folderId;
        std::optional<QString> id;
        std::optional<QString> title;
        std::optional<QDateTime> updatedAt;
    };

    std::optional<QString> id;
    QString title;
    QString content;
    QString canvasType = QStringLiteral("excalidraw");
    QDateTime createdAt = QDateTime::currentDateTime();
    std::optional<QDateTime> updatedAt;
    std::optional<QString> folderId;
    QString creatorId;
    bool isShared = false;
    // Names this canvas in this process across its copies, before and after it has an id, so that
    // saves of one new canvas can be told apart from saves of another. Never stored.
    QString localKey = newLocalKey();

    // A missing or null `content`, `canvas_type` or `is_shared` reads as "", "excalidraw" and false;
    // a row without `title` or `creator_id` throws AppException.
    static CanvasModel fromJson(const QJsonObject &row);
    // The row to write: no "id" until the backend gave one, no "updated_at" until it was updated.
    QJsonObject toJson() const;
    // A new model; `updatedAt` is the given time, or now when none is given. Content, type, creation
    // time and sharing always carry over.
    CanvasModel copyWith(const Changes &changes = {}) const;
    // The scene becomes the content, stamped now.
    void setExcalidrawContent(const QJsonObject &scene);

    static QString newLocalKey();
};

} // namespace hl
