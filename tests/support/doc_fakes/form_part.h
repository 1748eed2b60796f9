#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace hl::test {

// One part of a multipart/form-data body as a fake received it.
struct FormPart
{
    QString name;
    // Set for file parts only.
    QString fileName;
    QByteArray contentType;
    QByteArray data;
    bool isFile = false;

    // Splits `body` by the boundary named in `contentType`; an unreadable body gives no parts.
    static QList<FormPart> parse(const QByteArray &contentType, const QByteArray &body);
};

} // namespace hl::test
