#pragma once

#include "features/ai/models/web_view_window.h"

#include <QHash>

namespace hl::test {

// A window that only records what it was asked; close() reports the close as a real window does.
class FakeWebViewWindow : public hl::WebViewWindow
{
    Q_OBJECT
public:
    using WebViewWindow::WebViewWindow;

    void setUserAgentApplicationName(const QString &name) override { m_userAgentName = name; }
    void launch(const QUrl &url) override { m_launched = url; }
    QCoro::Task<QVariant> evaluateJavaScript(QString expression) override;
    void close() override;

    QString userAgentName() const { return m_userAgentName; }
    QUrl launched() const { return m_launched; }
    int closeCount() const { return m_closeCount; }
    QStringList evaluated() const { return m_evaluated; }

private:
    QString m_userAgentName;
    QUrl m_launched;
    int m_closeCount = 0;
    QStringList m_evaluated;
};

} // namespace hl::test
