#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// One board post as the board reads it. `creatorId` is none on someone else's anonymous post: the
// backend never tells who wrote it. `isMine` says whether the signed-in user wrote it.
struct BoardModel
{
    std::optional<QString> id;
    QString title;
    QString boardName;
    QJsonArray content;
    std::optional<QString> creatorId;
    bool isAnonymous = false;
    std::optional<QString> anonymousName;
    qint64 likeCount = 0;
    // Kept by the backend; never written by the client.
    qint64 commentCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool isMine = false;

    // Reads a row; throws AppException naming the field that does not fit.
    static BoardModel fromJson(const QJsonObject &row);
    // The row to write: no id and no `is_mine`; times from the local clock carry their offset.
    QJsonObject toJson() const;

    // The first text of the body, trimmed; empty when the body holds no text.
    QString firstText() const;
    // The name shown for the author: the alias (or "익명") of an anonymous post, else `userName`.
    QString authorLabel(const QString &userName) const;

    bool operator==(const BoardModel &) const = default;
};

// The board's six tabs: home, popular, then the four galleries a post can belong to.
extern const QStringList tabs;

} // namespace hl
