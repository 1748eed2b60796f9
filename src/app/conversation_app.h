#pragma once

#include "base/state/provider_container.h"

#include <QJsonObject>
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
