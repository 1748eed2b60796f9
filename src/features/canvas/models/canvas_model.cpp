/*
 * Converts a canvas between its database row and the in-memory model, and makes changed copies of
 * it. A row read by fromJson() can be changed through copyWith() or setExcalidrawContent(), both
 * of which stamp the update time, and toJson() turns the result back into a row.
 */
#include "features/canvas/models/canvas_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonDocument>
#include <QUuid>

namespace hl {

QString CanvasModel::newLocalKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The model gets a new local key on every read, so two reads of one row do not share it.
CanvasModel CanvasModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("canvases row"));
    CanvasModel canvas;
    canvas.id = reader.optionalId(u"id");
    canvas.title = reader.text(u"title");
    canvas.content = reader.textOrEmpty(u"content");
    canvas.canvasType = reader.optionalText(u"canvas_type").value_or(QStringLiteral("excalidraw"));
    const QJsonValue created = row.value(u"created_at");
    // Without a creation time the model keeps its default, the moment it was made here.
    if (!created.isNull() && !created.isUndefined())
        canvas.createdAt = reader.dateTime(u"created_at");
    const QJsonValue updated = row.value(u"updated_at");
    if (!updated.isNull() && !updated.isUndefined())
        canvas.updatedAt = reader.dateTime(u"updated_at");
    canvas.folderId = reader.optionalId(u"folder_id");
    canvas.creatorId = reader.text(u"creator_id");
    canvas.isShared = reader.flag(u"is_shared");
    return canvas;
}

QJsonObject CanvasModel::toJson() const
{
    QJsonObject row{
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("canvas_type"), canvasType},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
        {QStringLiteral("folder_id"), nullableJson(folderId)},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("is_shared"), isShared},
    };
    if (id)
        row.insert(QStringLiteral("id"), *id);
    if (updatedAt)
        row.insert(QStringLiteral("updated_at"), toIsoLocal(*updatedAt));
    return row;
}

CanvasModel CanvasModel::copyWith(const Changes &changes) const
{
    // The local key is copied along, so the copy still counts as the same canvas.
    CanvasModel copy = *this;
    if (changes.creatorId)
        copy.creatorId = *changes.creatorId;
    // The outer optional says whether to change the folder, the inner one may be none.
    if (changes.folderId)
        copy.folderId = *changes.folderId;
    // An id can be set or replaced here, but not removed.
    if (changes.id)
        copy.id = changes.id;
    if (changes.title)
        copy.title = *changes.title;
    copy.updatedAt = changes.updatedAt.value_or(QDateTime::currentDateTime());
    return copy;
}

void CanvasModel::setExcalidrawContent(const QJsonObject &scene)
{
    content = QString::fromUtf8(QJsonDocument(scene).toJson(QJsonDocument::Compact));
    updatedAt = QDateTime::currentDateTime();
}

} // namespace hl
