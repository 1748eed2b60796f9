/*
 * Makes each window a child of m_owner and lists it as a QPointer, so one deleted early reads as
 * null instead of dangling.
 */
#include "fake_web_view_window_factory.h"

namespace hl::test {

FakeWebViewWindowFactory::FakeWebViewWindowFactory(bool available) : m_available(available)
{
}

hl::WebViewWindow *FakeWebViewWindowFactory::createWindow(const hl::WebViewWindowConfig &config)
{
    m_lastConfig = config;
    auto *window = new FakeWebViewWindow(&m_owner);
    m_windows.append(window);
    return window;
}

} // namespace hl::test
