#pragma once

#include "base/state/provider_container.h"

#include <QJsonObject>
#include <QWidget>

namespace hl {

class WindowController;

// The secondary window's application: the conversation page of its launch arguments, with a provider
// scope of its own. A launch argument of the wrong kind shows the error instead of the page.
class ConversationApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto title = "Conversation Window";

    // `urlSource` gives the pending deep link this scope starts with, read on first use.
    ConversationApp(WindowController &controller, QJsonObject launchArguments, ProviderContainer &urlSource,
                    QWidget *parent = nullptr);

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
