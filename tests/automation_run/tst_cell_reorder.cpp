/*
 * Checks that dragging a cell's grip in the script editor changes the order in which the cells are
 * saved. Each row opens a panel with three cells, sends the mouse events of one drag, presses
 * Update, and compares both the saved list and the cards with the expected order. The drag works
 * with real screen positions, so the panel must be exposed before a drop point is worked out.
 */
#include "base/state/provider_container.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "features/automation/views/code_cell_card.h"
#include "features/automation/views/custom_script_edit_panel.h"
#include "features/automation/views/python_code_editor.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using hl::CodeCellCard;
using hl::CustomScriptEditPanel;

namespace {

std::unique_ptr<hl::ProviderContainer> editorProviders()
{
    auto container = std::make_unique<hl::ProviderContainer>();
    container->overrideWith(hl::virtualEnvironmentManagerProvider, [](hl::Ref &) {
        return std::shared_ptr<hl::VirtualEnvironmentManager>(&hl::test::sharedEnvironmentManager(),
                                                              [](hl::VirtualEnvironmentManager *) {});
    });
    return container;
}

// Cards are found by object name, counted from 0, and the name follows the card's place: after a
// reorder the same index can give another card. The result is null when there is no such card.
CodeCellCard *cardAt(const QWidget &panel, int index)
{
    return panel.findChild<CodeCellCard *>(QStringLiteral("cell_%1").arg(index));
}

// A press on the grip, moves to the point and a release there, as the pointer does.
void dragGrip(QLabel *grip, const QPoint &globalTarget)
{
    const QPoint start = grip->rect().center();
    const auto send = [grip](QEvent::Type type, const QPoint &local, Qt::MouseButton button,
                             Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, grip->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(grip, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The target is kept in the grip's own coordinates and `send` maps it back to the screen, so
    // the position sent is right only while the grip stays where it is.
    const QPoint target = grip->mapFromGlobal(globalTarget);
    // A move has no button of its own; the held left button shows only in the set of pressed
    // buttons.
    send(QEvent::MouseMove, (start + target) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class CellReorderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void draggingAGripChangesTheSavedOrder_data()
    {
        QTest::addColumn<int>("dragged");
        // Where the pointer is let go: over the upper or lower part of that card.
        QTest::addColumn<int>("overCard");
        QTest::addColumn<bool>("lowerPart");
        QTest::addColumn<QStringList>("saved");

        // Card 0 let go on the lower part of card 2 lands behind it, so "a = 1" comes after "c =
        // 3".
        QTest::newRow("first below the last") << 0 << 2 << true << QStringList{"b = 2", "c = 3", "a = 1"};
        QTest::newRow("last above the first") << 2 << 0 << false << QStringList{"c = 3", "a = 1", "b = 2"};
        QTest::newRow("first between the others") << 0 << 1 << true << QStringList{"b = 2", "a = 1", "c = 3"};
        QTest::newRow("dropped where it was") << 1 << 1 << true << QStringList{"a = 1", "b = 2", "c = 3"};
    }

    void draggingAGripChangesTheSavedOrder()
    {
        QFETCH(int, dragged);
        QFETCH(int, overCard);
        QFETCH(bool, lowerPart);
        QFETCH(QStringList, saved);
        auto providers = editorProviders();
        CustomScriptEditPanel panel(*providers,
                                    hl::EditedScript{QStringLiteral("Steps"), {"a = 1", "b = 2", "c = 3"}});
        panel.resize(900, 1400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy saves(&panel, &CustomScriptEditPanel::saveRequested);

        CodeCellCard *target = cardAt(panel, overCard);
        // A quarter or three quarters of the way down keeps the point clear of the middle: on a
        // card 200 high, y is 50 or 150.
        const QPoint drop = target->mapToGlobal(
            QPoint(target->width() / 2, lowerPart ? target->height() * 3 / 4 : target->height() / 4));
        dragGrip(cardAt(panel, dragged)->grip(), drop);
        QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("Update")), Qt::LeftButton);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.at(0).at(1).toStringList(), saved);
        // The cards follow: each is named and titled after its new place.
        for (int i = 0; i < saved.size(); ++i)
            QCOMPARE(cardAt(panel, i)->editor()->text(), saved.at(i));
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("cellDropLine"))->isVisible());
        // The wait comes while the panel and its providers still exist; both are destroyed when
        // the function returns.
        hl::test::waitFor(panel.viewModel().closeSession(), 120000);
    }
};

HL_REGISTER_TEST(CellReorderTest);

#include "tst_cell_reorder.moc"
