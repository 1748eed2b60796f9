#pragma once

#include <QPoint>
#include <QString>

class QWidget;
struct _XDisplay;

namespace hl::test {

// Input sent through the X server's test extension, as a user's mouse and keyboard send it: the server
// decides which window the pointer is over and which one has the keyboard, so the window system's own
// focus is part of what a test sees (events Qt Test posts go straight to a widget and skip it).
// Needs a real X server (an area with VIRTUAL_DISPLAY); isOpen() is false without one.
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // A left click at `point` of `widget` (the widget's own coordinates).
    void click(const QWidget &widget, QPoint point);
    // A left click at `point` on the screen, in Qt's logical pixels.
    void clickAt(QPoint point);
    // Presses and releases the keys that type `text` (characters of a US keyboard's layout).
    void type(const QString &text);
    // Presses and releases one key named as X names its symbol ("Return", "Escape", "r").
    void pressKey(const QString &keySymbolName);

private:
    void sendKey(unsigned long keySymbol);

    ::_XDisplay *m_display = nullptr;
};

} // namespace hl::test
