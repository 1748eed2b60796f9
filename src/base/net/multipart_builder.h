#pragma once

#include "base/net/multipart_body.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace hl {

// Builds a multipart/form-data body of text fields and files, in the order they are added. Names
// and file names travel as UTF-8 with '"', CR and LF percent-escaped, as browsers send them.
class MultipartBuilder
{
public:
    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &contentType,
                 const QByteArray &content);

    // Picks a random boundary that occurs in no part.
    MultipartBody build() const;

private:
    struct Part
    {
        QByteArray headers;
        QByteArray content;
    };

    QList<Part> m_parts;
};

} // namespace hl
