/*
 * Opens its own connection to the X server, apart from Qt's, and sends pointer and key events
 * through the XTEST extension. Each action ends by waiting for the server and then letting Qt
 * process what has arrived. Without a server or the extension the connection stays null and every
 * action does nothing, so a test has to ask isOpen() first.
 */
#include "support/window_system/xtest_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace hl::test {

namespace {

// What the server has done with the input so far is done before the test looks at the app.
void settle(Display *display)
{
    // XSync waits until the server has handled the requests; False keeps events queued on this
    // connection.
    XSync(display, False);
    QCoreApplication::processEvents();
}

} // namespace

XTestInput::XTestInput()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // The member is set only after this succeeds, so a non-null display implies a usable
    // extension.
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return;
    }
    m_display = display;
}

XTestInput::~XTestInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestInput::click(const QWidget &widget, QPoint point)
{
    clickAt(widget.mapToGlobal(point));
}

void XTestInput::clickAt(QPoint point)
{
    if (!m_display)
        return;
    // The server counts device pixels: at a ratio of 2, the logical point (100, 50) becomes (200,
    // 100).
    const qreal ratio =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    XTestFakeMotionEvent(m_display, -1, int(point.x() * ratio), int(point.y() * ratio), CurrentTime);
    // The app sees the pointer arrive before the button goes down.
    settle(m_display);
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    settle(m_display);
}

void XTestInput::type(const QString &text)
{
    // Characters outside the printable ASCII range are skipped, so a line break types nothing;
    // Return goes through pressKey().
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        // Latin-1 characters are their own key symbols.
        if (code >= 0x20 && code < 0x7f)
            sendKey(code);
    }
}

void XTestInput::pressKey(const QString &keySymbolName)
{
    const KeySym symbol = XStringToKeysym(keySymbolName.toLatin1().constData());
    if (symbol != NoSymbol)
        sendKey(symbol);
}

void XTestInput::sendKey(unsigned long keySymbol)
{
    if (!m_display)
        return;
    // Zero means that no key of the current layout gives this symbol.
    const KeyCode code = XKeysymToKeycode(m_display, keySymbol);
    if (code == 0)
        return;
    // The key's symbol without a modifier; one the key gives only with Shift takes Shift.
    int perCode = 0;
    KeySym *symbols = XGetKeyboardMapping(m_display, code, 1, &perCode);
    // On a key holding "a" and "A", asking for "A" matches the second symbol and needs Shift,
    // while "a" matches the first and does not.
    const bool shifted = symbols && perCode > 1 && symbols[0] != keySymbol && symbols[1] == keySymbol;
    if (symbols)
        XFree(symbols);
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    // Shift has to go down before the key and come up after it, or the key would give its plain
    // symbol.
    if (shifted)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    settle(m_display);
}

} // namespace hl::test
