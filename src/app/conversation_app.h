#pragma once

#include "base/state/provider_container.h"

#include <QJsonObject>
#include <QRect>
#include <QWidget>

namespace hl {

class WindowController;

// The secondary window's application: the conversation page of its launch arguments, with a provider
// scope of its own that its pages are built with. A launch argument of the wrong kind shows the error
// instead of the page.
class ConversationApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto title = "Conversation Window";

    // Where the window opens: its usual place (500 × 600 at 1200, 200), moved, and shrunk where the
    // screen is smaller, so that it lies whole within `available`, the free area of its screen.
    static QRect frameWithin(const QRect &available);
    // The same on the screen at the usual place, or on the primary screen when none is there.
    static QRect frameOnScreen();

    // `processProviders` is the process-wide scope: this one starts with its pending deep link (read on
    // first use) and shares its backend client.
    ConversationApp(WindowController &controller, QJsonObject launchArguments,
                    ProviderContainer &processProviders, QWidget *parent = nullptr);
    ~ConversationApp() override;

    WindowController &controller() const { return m_controller; }
    const QJsonObject &launchArguments() const { return m_launchArguments; }
    ProviderContainer &providers() { return m_providers; }

private:
    QWidget *build();

    WindowController &m_controller;
    QJsonObject m_launchArguments;
    ProviderContainer m_providers;
};

} // namespace hl
