#pragma once

#include "features/ai/models/web_view_window.h"

#include <QPointer>

namespace hl {

class MarkmapWindow;

// The services' handle on a mind-map window; a child of the window, so it goes with it.
class MarkmapWindowHandle : public WebViewWindow
{
    Q_OBJECT
public:
    explicit MarkmapWindowHandle(MarkmapWindow *window);

    void setUserAgentApplicationName(const QString &name) override;
    void launch(const QUrl &url) override;
    QCoro::Task<QVariant> evaluateJavaScript(QString expression) override;
    void close() override;

    MarkmapWindow *window() const { return m_window; }

private:
    QPointer<MarkmapWindow> m_window;
};

} // namespace hl
