/*
 * Makes a router with a single route whose page is a centred label. The route's path and the
 * router's start location are the same text and must stay so, or the router would start where no
 * route matches.
 */
#include "app/placeholder_router.h"

#include "app/router/router.h"

#include <QLabel>

namespace hl {

std::shared_ptr<Router> makePlaceholderRouter()
{
    RouteTable routes;
    routes.add(Route{
        .path = QStringLiteral("/command"),
        .page =
            [](const RouteMatch &) {
                auto *label = new QLabel(QStringLiteral("Hearthloom"));
                label->setObjectName(QStringLiteral("placeholderPage"));
                label->setAlignment(Qt::AlignCenter);
                return label;
            },
    });
    return std::make_shared<Router>(std::move(routes), QStringLiteral("/command"));
}

} // namespace hl
