/*
 * Lays out a page with an app bar on top, holding a search field, and a round button floating over
 * the bottom right corner. The bar sits in the page's layout, but its height and the button's
 * position come from layoutOverlay(), which runs on each resize and show.
 */
#include "features/shell/views/extension_screen.h"

#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {
namespace {

constexpr int buttonSize = 56;
constexpr int buttonMargin = 16;
// Also the least height of the app bar, so the field always fits in it.
constexpr int searchFieldHeight = 40;

QIcon magnifierIcon()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::text, 2));
    // The lens has its centre at (8, 8) and a radius of 5, so its rim crosses the diagonal near
    // 11.5. The handle starts at (12, 12) and meets it because the pen is 2 px wide.
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    painter.drawLine(QPointF(12, 12), QPointF(17, 17));
    return QIcon(pixmap);
}

} // namespace

ExtensionScreen::ExtensionScreen(QWidget *parent)
    : QWidget(parent)
    , m_appBar(new QWidget(this))
    , m_searchField(new QLineEdit(m_appBar))
    , m_addButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("extensionScreen"));

    m_appBar->setObjectName(QStringLiteral("extensionAppBar"));
    m_appBar->setProperty("appBar", true);
    m_appBar->setAttribute(Qt::WA_StyledBackground);

    m_searchField->setObjectName(QStringLiteral("extensionSearchField"));
    m_searchField->addAction(magnifierIcon(), QLineEdit::LeadingPosition);
    m_searchField->setFixedHeight(searchFieldHeight);
    m_searchField->setStyleSheet(
        QStringLiteral("QLineEdit#extensionSearchField { background: %1; border: none; border-radius: %2px;"
                       "  padding: 0px 12px; }")
            .arg(theme::pageBackground.name())
            .arg(searchFieldHeight / 2));

    auto *barLayout = new QHBoxLayout(m_appBar);
    barLayout->setContentsMargins(16, 0, 16, 0);
    barLayout->addWidget(m_searchField);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addStretch();

    m_addButton->setObjectName(QStringLiteral("extensionAddButton"));
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setFixedSize(buttonSize, buttonSize);
    m_addButton->setCursor(Qt::PointingHandCursor);
    // The three colours fill %1 to %3, and the %4 left over takes the radius: 56 / 2 = 28 px,
    // which makes the square button a circle.
    m_addButton->setStyleSheet(
        theme::styleSheet(QStringLiteral("QToolButton#extensionAddButton { background: %1; color: %3;"
                                         "  border: none; border-radius: %4px; font-size: 24px; }"
                                         "QToolButton#extensionAddButton:pressed { background: %2; }"),
                          {theme::lightBlue, theme::blue, theme::textOnDark})
            .arg(buttonSize / 2));
    // The button is in no layout and overlaps the page, so it has to stay above its siblings.
    m_addButton->raise();
}

void ExtensionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlay();
}

// The bar depends on the window, which may have changed since this page's last resize event.
void ExtensionScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutOverlay();
}

void ExtensionScreen::layoutOverlay()
{
    // The app bar follows the window, not this page: a tenth of the window's height.
    m_appBar->setFixedHeight(std::max(window()->height() / 10, searchFieldHeight));
    // Measured from the page's own size: on a page of 800 by 600 the button lands at (728, 528).
    m_addButton->move(width() - buttonSize - buttonMargin, height() - buttonSize - buttonMargin);
}

} // namespace hl

#include "moc_extension_screen.cpp"
