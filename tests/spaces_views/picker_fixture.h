#pragma once

#include "support/spaces/spaces_user.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace hl {
class SpaceCard;
class SpaceScreenDialog;
} // namespace hl

namespace hl::test {

// A signed-in user "minji" and another user "junho", and a window whose widgets read minji's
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
SpaceCard *cardOf(SpaceScreenDialog &picker, int tab, const QString &spaceId);
void hover(QWidget &widget, bool inside);

} // namespace hl::test
