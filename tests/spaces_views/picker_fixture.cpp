/*
 * Sets up two users and a shown window over an emptied local backend, and drives the space picker
 * the way a user would. The helpers build on one another: cardOf() makes the tab current and finds
 * the card, cardRect() turns that into a rectangle, and clicking, hovering and the in-view check
 * work from the rectangle. Calling any of them therefore changes the picker's current tab. Cards
 * are looked up by space id on each call, so tests need not keep an index while the lists reload.
 */
#include "picker_fixture.h"

#include "features/spaces/views/space_card_delegate.h"
#include "features/spaces/views/space_screen_dialog.h"
#include "features/spaces/views/space_tab_view.h"
#include "support/backend/local_backend.h"

#include "ui/row_view.h"

#include <QApplication>
#include <QHoverEvent>
#include <QTabWidget>
#include <QTest>

namespace hl::test {

PickerFixture::PickerFixture()
{
    // First of all, because the users created next are stored in the backend that this empties.
    LocalBackend::instance().reset();
    m_me = std::make_unique<SpacesUser>(QStringLiteral("minji"));
    m_other = std::make_unique<SpacesUser>(QStringLiteral("junho"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1400, 1000);

    m_window->show();
}

PickerFixture::~PickerFixture()
{
    // Dialogs read the user's providers: they go before the user does.
    m_window.reset();
}

SpaceScreenDialog *PickerFixture::openPicker()
{
    auto *picker = new SpaceScreenDialog(m_me->providers(), m_window.get());
    picker->show();
    return picker;
}

QStringList shownIn(SpaceScreenDialog &picker, int tab)
{
    picker.findChild<QTabWidget *>()->setCurrentIndex(tab);
    return picker.tabView(tab)->shownIds();
}

QModelIndex cardOf(SpaceScreenDialog &picker, int tab, const QString &spaceId)
{
    picker.findChild<QTabWidget *>()->setCurrentIndex(tab);
    return picker.tabView(tab)->cardOf(spaceId);
}

QRect cardRect(SpaceScreenDialog &picker, int tab, const QString &spaceId)
{
    return picker.tabView(tab)->cards()->visualRect(cardOf(picker, tab, spaceId));
}

bool cardInView(SpaceScreenDialog &picker, int tab, const QString &spaceId)
{
    const QRect card = cardRect(picker, tab, spaceId);
    // An unlisted card has no valid rectangle; a card that is partly visible counts as in view.
    return card.isValid() && picker.tabView(tab)->cards()->viewport()->rect().intersects(card);
}

// The rectangle is in viewport coordinates, as is the click. Nothing is scrolled, so the card has
// to be in view already.
void clickCard(SpaceScreenDialog &picker, int tab, const QString &spaceId, const QPoint &point)
{
    const QRect card = cardRect(picker, tab, spaceId);
    QTest::mouseClick(picker.tabView(tab)->cards()->viewport(), Qt::LeftButton, {}, card.topLeft() + point);
}

// Sends the hover events directly to the viewport, so the outcome does not hang on where the real
// pointer is. Delivery is synchronous, and showsDelete() can be asked right afterwards.
void hoverCard(SpaceScreenDialog &picker, int tab, const QString &spaceId, bool inside)
{
    QWidget *viewport = picker.tabView(tab)->cards()->viewport();
    const QPoint over = cardRect(picker, tab, spaceId).center();
    if (inside) {
        QHoverEvent enter(QEvent::HoverEnter, over, viewport->mapToGlobal(over), QPoint(-1, -1));
        QApplication::sendEvent(viewport, &enter);
        QHoverEvent move(QEvent::HoverMove, over, viewport->mapToGlobal(over), over);
        QApplication::sendEvent(viewport, &move);
    } else {
        QHoverEvent leave(QEvent::HoverLeave, QPoint(-1, -1), QPoint(-1, -1), over);
        QApplication::sendEvent(viewport, &leave);
    }
}

bool showsDelete(SpaceScreenDialog &picker, int tab, const QString &spaceId)
{
    const QModelIndex card = cardOf(picker, tab, spaceId);
    // Asks the delegate with the list's present drawing options for the card, so a hover sent
    // before is taken into account.
    return SpaceCardDelegate::showsDelete(picker.tabView(tab)->cards()->optionFor(card), card);
}

} // namespace hl::test
