#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QtGlobal>

namespace hl {

// A note named as a source of an AI answer.
struct NoteReference
{
    QString id;
    QString title;
    QJsonArray content;
    QString creatorId;
    QDateTime createdAt;
    qint64 likesCount = 0;
};

} // namespace hl
