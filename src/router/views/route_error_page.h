#pragma once

#include <QWidget>

namespace hl {

// Shown for a location without a page: no route matches it, its route has nothing to show, or its
// redirects went round in circles.
class RouteErrorPage : public QWidget
{
    Q_OBJECT
public:
    RouteErrorPage(const QString &location, const QString &reason, QWidget *parent = nullptr);
};

} // namespace hl
