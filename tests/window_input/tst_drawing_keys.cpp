/*
 * Drives the drawing page with pointer and key events sent through the window system, and reads
 * the effect back by evaluating JavaScript in the page. init resets the backend and signs a user
 * in, and the test opens a canvas stored for that user. Most inputs wait until the page shows the
 * effect of the one before, because keys go to whatever has the focus when they arrive.
 */
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/drawing/drawing_page_fixture.h"
#include "support/test_registry.h"
#include "support/window_system/xtest_input.h"

#include <QGuiApplication>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using hl::test::DrawingScreenHost;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

// The drawing typed into as a user does: a click on the text tool, a click on the canvas, then keys;
// and a tool's letter pressed on the canvas.
class DrawingKeysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // XTEST input goes through an X server, so another platform plugin fails here and not
        // later in a puzzling way.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        LocalBackend::instance().reset();
        m_alice = std::make_unique<SignedInUser>(QStringLiteral("alice@example.com"));
    }

    void cleanup() { m_alice.reset(); }

    void textTypedOnTheCanvasArrivesAndALetterPicksATool()
    {
        hl::test::XTestInput input;
        QVERIFY(input.isOpen());
        DrawingScreenHost host(*m_alice,
                               hl::test::storedCanvas(*m_alice, QStringLiteral("스케치"), QString()));
        QVERIFY(host.waitUntilLoaded());
        QWebEngineView &view = *host.screen().webView();
        QVERIFY(QTest::qWaitForWindowExposed(view.window()));

        // Asks for the centre of the text tool's button in page coordinates. They are used
        // directly as a position in the view, which holds while the page is shown unscaled.
        const QVariantList tool = host.evaluate(QStringLiteral(R"JS((() => {
  const box = document.querySelector('[data-testid="toolbar-text"]').getBoundingClientRect();
  return [box.x + box.width / 2, box.y + box.height / 2];
})())JS"))
                                      .toList();
        // If the button is not found the list is empty, and this stops the test before at(0) is
        // read.
        QCOMPARE(tool.size(), 2);
        input.click(view, QPoint(tool.at(0).toInt(), tool.at(1).toInt()));
        QVERIFY(waitForPage(host, QStringLiteral("ExcalidrawApp.getAppState().activeTool.type === 'text'")));
        input.click(view, QPoint(view.width() / 2, view.height() / 2));
        // The text field has to be there before typing, or the letters would reach the canvas as
        // tool shortcuts.
        QVERIFY(waitForPage(host, QStringLiteral("!!document.querySelector('textarea.excalidraw-wysiwyg')")));
        input.type(QStringLiteral("hello"));
        // Escape ends the editing; the text is then looked for among the scene's elements.
        input.pressKey(QStringLiteral("Escape"));
        QVERIFY(waitForPage(
            host, QStringLiteral("ExcalidrawApp.getSceneElements().some("
                                 "(element) => element.type === 'text' && element.text === 'hello')")));

        // Back on the bare canvas, the letter r picks the rectangle.
        input.click(view, QPoint(view.width() / 4, view.height() * 3 / 4));
        QVERIFY(
            waitForPage(host, QStringLiteral("ExcalidrawApp.getAppState().activeTool.type === 'selection'")));
        // The tool was just seen to be the selection, so the rectangle can only come from this
        // key.
        input.type(QStringLiteral("r"));
        QVERIFY(
            waitForPage(host, QStringLiteral("ExcalidrawApp.getAppState().activeTool.type === 'rectangle'")));
    }

private:
    // Waits until `condition` holds in the page.
    static bool waitForPage(DrawingScreenHost &host, const QString &condition)
    {
        // A result that does not convert to true counts as not yet, so the page is asked again for
        // up to 20 seconds.
        return hl::test::waitUntil([&] { return host.evaluate(condition).toBool(); }, 20000);
    }

    std::unique_ptr<SignedInUser> m_alice;
};

HL_REGISTER_TEST(DrawingKeysTest);

#include "tst_drawing_keys.moc"
