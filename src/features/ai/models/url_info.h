#pragma once

#include <QJsonObject>
#include <QString>

namespace hl {

// One web source of a web-search answer.
struct UrlInfo
{
    QString title;
    QString url;
    QString snippet;

    // An absent or null member gives the empty text; any other non-text value throws AppException.
    static UrlInfo fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const UrlInfo &, const UrlInfo &) = default;
};

} // namespace hl
