/*
 * Checks which Python variables the overlay lists and when it shows itself. Each case builds its
 * own session, controller and overlay, runs code in the session, then asks the controller to
 * refresh; the result is read from the overlay's state, its list model and its visibility. Running
 * code alone is not taken to update the list, so a refresh follows it. The environment manager is
 * shared by all cases, while the sessions are not.
 */
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/python_variables_controller.h"
#include "features/automation/view_models/python_variables_state.h"
#include "features/automation/views/python_variables_overlay.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/test_registry.h"

#include <QListView>
#include <QTest>
#include <QToolButton>

using hl::PythonSession;
using hl::PythonVariable;
using hl::PythonVariablesController;
using hl::PythonVariablesOverlay;

namespace {

constexpr int sessionWaitMs = 120000;

// A session with its controller and an overlay on a page.
struct Overlay
{
    // The members are built in the order they are declared, so the session exists before the
    // controller that takes it, and the page before the overlay that becomes its child. The page
    // must be shown, because a child of a hidden widget never counts as visible.
    Overlay()
        : session(hl::test::sharedEnvironmentManager(), hl::PythonSessionKind::Global)
        , controller(session)
        , overlay(new PythonVariablesOverlay(controller, &page))
    {
        page.resize(600, 500);
        page.show();
    }
    // The body runs before any member is destroyed, so the session closes while its controller and
    // page are still there.
    ~Overlay() { hl::test::waitFor(session.close(), sessionWaitMs); }

    void run(const QString &code) { hl::test::waitFor(session.execute(code), sessionWaitMs); }
    void refresh() { hl::test::waitFor(controller.refreshVariables(), sessionWaitMs); }
    const QList<PythonVariable> &variables() const { return overlay->state().variables(); }

    PythonSession session;
    PythonVariablesController controller;
    QWidget page;
    PythonVariablesOverlay *overlay;
};

} // namespace

class PythonVariablesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Prepares the environment once, under its own time limit, so that the first case does not
    // have to fit that work into a session wait.
    void initTestCase()
    {
        hl::test::waitFor(hl::test::sharedEnvironmentManager().getVirtualEnvironment(),
                          hl::test::environmentWaitMs);
    }

    void listsTheUsersVariables_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<PythonVariable>>("listed");

        QTest::newRow("an int") << "n = 42" << QList<PythonVariable>{{"n", "int", "42"}};
        // The limit is 100 characters with the dots counted: 97 letters and "..." stand for the
        // 150.
        QTest::newRow("a long text is cut")
            << "s = 'a' * 150" << QList<PythonVariable>{{"s", "str", QString(97, u'a') + "..."}};
        // The list's repr calls that of its item, which raises; the variable is still listed, with
        // a placeholder for its value.
        QTest::newRow("unprintable") << "class Bad:\n    def __repr__(self):\n        raise ValueError()\n"
                                        "b = [Bad()]\ndel Bad"
                                     << QList<PythonVariable>{{"b", "list", "<unprintable>"}};
        QTest::newRow("functions, classes, their instances and private names are left out")
            << "def f():\n    pass\nclass K:\n    pass\nk = K()\n_private = 1\nkept = 'yes'"
            << QList<PythonVariable>{{"kept", "str", "yes"}};
        // `os` and `json` are left out, and `_types` has a leading underscore, so only the module
        // made by hand remains.
        QTest::newRow("modules other than the five")
            << "import os, json\nimport types as _types\nmine = _types.ModuleType('mine')"
            << QList<PythonVariable>{{"mine", "module", "<module 'mine'>"}};
        // The listing keeps its own working names out of the user's globals.
        QTest::newRow("names the listing itself uses")
            << "name = 'mine'\nvalue = 3"
            << QList<PythonVariable>{{"name", "str", "mine"}, {"value", "int", "3"}};
        QTest::newRow("korean text") << "greeting = '안녕'"
                                     << QList<PythonVariable>{{"greeting", "str", "안녕"}};
        QTest::newRow("nothing") << "pass" << QList<PythonVariable>{};
        QTest::newRow("in the order they were defined")
            << "zeta = 1\nalpha = 2\nmid = 3"
            << QList<PythonVariable>{{"zeta", "int", "1"}, {"alpha", "int", "2"}, {"mid", "int", "3"}};
    }

    void listsTheUsersVariables()
    {
        QFETCH(QString, code);
        QFETCH(QList<PythonVariable>, listed);
        Overlay overlay;
        overlay.run(code);
        overlay.refresh();
        QCOMPARE(overlay.variables(), listed);
        // An empty listing hides the overlay: the "nothing" row expects no variables and no
        // visible overlay.
        QCOMPARE(overlay.overlay->isVisible(), !listed.isEmpty());
        QCOMPARE(overlay.overlay->list()->model()->rowCount(), listed.size());
        // The listing leaves the session as it found it.
        overlay.run(QStringLiteral("assert 'name' not in globals() or name == 'mine'"));
        overlay.refresh();
        QCOMPARE(overlay.variables(), listed);
    }

    // A restart takes the variables with the old child: the overlay empties and hides.
    void aRestartEmptiesAndHidesTheOverlay()
    {
        Overlay overlay;
        overlay.run(QStringLiteral("x = 1"));
        overlay.refresh();
        QVERIFY(overlay.overlay->isVisible());
        // Folding hides the list but not the overlay, so the later check that the overlay is
        // hidden can only be met by the restart.
        QTest::mouseClick(overlay.overlay->findChild<QToolButton *>(QStringLiteral("foldVariables")),
                          Qt::LeftButton);
        QVERIFY(!overlay.overlay->list()->isVisible());
        QVERIFY(overlay.overlay->isVisible());

        hl::test::waitFor(overlay.session.restart(), sessionWaitMs);
        QVERIFY(overlay.session.isActive());
        // Checked before any refresh: the restart itself has to empty the list.
        QVERIFY(overlay.variables().isEmpty());
        QVERIFY(!overlay.overlay->isVisible());
        overlay.refresh();
        QVERIFY(!overlay.overlay->isVisible());
    }

    // The controller reaches the overlay only while it is there.
    void theControllerForgetsAGoneOverlay()
    {
        Overlay overlay;
        QCOMPARE(overlay.controller.attachedState(), &overlay.overlay->state());
        // Deleting a child widget also takes it off its parent, so the page does not delete it a
        // second time. The calls that follow must work with no overlay attached.
        delete overlay.overlay;
        QVERIFY(!overlay.controller.attachedState());
        overlay.run(QStringLiteral("x = 1"));
        overlay.refresh();
        overlay.controller.clearVariables();
    }
};

HL_REGISTER_TEST(PythonVariablesTest);

#include "tst_python_variables.moc"
