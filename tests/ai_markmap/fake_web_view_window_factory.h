#pragma once

#include "fake_web_view_window.h"
#include "features/ai/models/web_view_window_factory.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace hl::test {

// Hands out fake windows, owned by the factory; `available` false stands for a machine without web view.
class FakeWebViewWindowFactory : public hl::WebViewWindowFactory
{
public:
    explicit FakeWebViewWindowFactory(bool available = true);

    bool isAvailable() const override { return m_available; }
    hl::WebViewWindow *createWindow(const hl::WebViewWindowConfig &config) override;

    QList<QPointer<FakeWebViewWindow>> windows() const { return m_windows; }
    hl::WebViewWindowConfig lastConfig() const { return m_lastConfig; }

private:
    bool m_available;
    QObject m_owner;
    QList<QPointer<FakeWebViewWindow>> m_windows;
    hl::WebViewWindowConfig m_lastConfig;
};

} // namespace hl::test
