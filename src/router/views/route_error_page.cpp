/*
 * Builds a centred column of heading, location and reason in the constructor. Nothing updates it
 * afterwards, so another failure needs a new page.
 */
#include "router/views/route_error_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hl {

RouteErrorPage::RouteErrorPage(const QString &location, const QString &reason, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("routeErrorPage"));
    auto *layout = new QVBoxLayout(this);
    // Pairs with the stretch at the end: the two share the spare height equally and keep the texts
    // in the vertical middle.
    layout->addStretch();

    auto *heading = new QLabel(QStringLiteral("Page not found"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto *locationLabel = new QLabel(location, this);
    locationLabel->setObjectName(QStringLiteral("routeErrorLocation"));
    locationLabel->setAlignment(Qt::AlignCenter);
    // Left to detect the format itself, QLabel would render a location containing tags as rich
    // text instead of showing it literally.
    locationLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(locationLabel);

    auto *reasonLabel = new QLabel(reason, this);
    reasonLabel->setObjectName(QStringLiteral("routeErrorReason"));
    reasonLabel->setAlignment(Qt::AlignCenter);
    reasonLabel->setTextFormat(Qt::PlainText);
    reasonLabel->setWordWrap(true);
    layout->addWidget(reasonLabel);

    layout->addStretch();
}

} // namespace hl

#include "moc_route_error_page.cpp"
