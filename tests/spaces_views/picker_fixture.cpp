#include "picker_fixture.h"

#include "features/spaces/views/space_card.h"
#include "features/spaces/views/space_screen_dialog.h"
#include "features/spaces/views/space_tab_view.h"
#include "support/backend/local_backend.h"
#include "ui/provider_scope.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTabWidget>

namespace hl::test {

PickerFixture::PickerFixture()
{
    LocalBackend::instance().reset();
    m_me = std::make_unique<SpacesUser>(QStringLiteral("minji"));
    m_other = std::make_unique<SpacesUser>(QStringLiteral("junho"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1400, 1000);
    setProviderScope(m_window.get(), m_me->providers());
    m_window->show();
}

PickerFixture::~PickerFixture()
{
    // Dialogs read the user's providers: they go before the user does.
    m_window.reset();
}

SpaceScreenDialog *PickerFixture::openPicker()
{
    auto *picker = new SpaceScreenDialog(m_window.get());
    picker->show();
    return picker;
}

QStringList shownIn(SpaceScreenDialog &picker, int tab)
{
    picker.findChild<QTabWidget *>()->setCurrentIndex(tab);
    return picker.tabView(tab)->shownIds();
}

SpaceCard *cardOf(SpaceScreenDialog &picker, int tab, const QString &spaceId)
{
    picker.findChild<QTabWidget *>()->setCurrentIndex(tab);
    return picker.tabView(tab)->shownCard(spaceId);
}

void hover(QWidget &widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

} // namespace hl::test
