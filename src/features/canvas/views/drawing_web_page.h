#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace hl {

// The drawing page's web page: it stays on the page's own server (a link elsewhere does not navigate)
// and prints the page's console.
class DrawingWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    DrawingWebPage(QWebEngineProfile *profile, QUrl home, QObject *parent);

    bool isHome(const QUrl &url) const;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;

private:
    QUrl m_home;
};

} // namespace hl
