#pragma once

#include "support/spaces/spaces_user.h"

#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace hl {
class SpaceScreenDialog;
} // namespace hl

namespace hl::test {

// A signed-in user "minji" and another user "junho", and a window for widgets built with minji's
// providers: where the space dialogs are opened in these tests.
class PickerFixture
{
public:
    PickerFixture();
    ~PickerFixture();

    SpacesUser &me() { return *m_me; }
    SpacesUser &other() { return *m_other; }
    QWidget &window() { return *m_window; }

    // Opens the picker over the window.
    SpaceScreenDialog *openPicker();

private:
    std::unique_ptr<SpacesUser> m_me;
    std::unique_ptr<SpacesUser> m_other;
    std::unique_ptr<QWidget> m_window;
};

// The ids of the cards a tab of the picker shows, once that tab is the current one.
QStringList shownIn(SpaceScreenDialog &picker, int tab);
// The card of that space on a tab, which becomes the current one; invalid when the tab lists none.
QModelIndex cardOf(SpaceScreenDialog &picker, int tab, const QString &spaceId);
// Where that card is drawn in its tab's list, and whether it is in view.
QRect cardRect(SpaceScreenDialog &picker, int tab, const QString &spaceId);
bool cardInView(SpaceScreenDialog &picker, int tab, const QString &spaceId);
// A left click at `point` of the card (its top left corner is 0, 0).
void clickCard(SpaceScreenDialog &picker, int tab, const QString &spaceId, const QPoint &point);
// The pointer comes over the card, or leaves the list.
void hoverCard(SpaceScreenDialog &picker, int tab, const QString &spaceId, bool inside);
// Whether the card draws its delete button now.
bool showsDelete(SpaceScreenDialog &picker, int tab, const QString &spaceId);

} // namespace hl::test
