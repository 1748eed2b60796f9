#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// A route path such as "/board/:index": literal segments match exactly, ":name" segments match one
// non-empty segment and hand its percent-decoded text to the page as a parameter.
class RoutePattern
{
public:
    explicit RoutePattern(const QString &pattern);

    // The parameters when the normalised path matches, nothing otherwise.
    std::optional<QHash<QString, QString>> match(const QString &path) const;

private:
    QStringList m_segments;
};

} // namespace hl
