#include "features/canvas/views/drawing_web_page.h"

#include "base/log/console.h"

namespace hl {

DrawingWebPage::DrawingWebPage(QWebEngineProfile *profile, QUrl home, QObject *parent)
    : QWebEnginePage(profile, parent), m_home(std::move(home))
{
}

bool DrawingWebPage::isHome(const QUrl &url) const
{
    return url.scheme() == m_home.scheme() && url.host() == m_home.host() && url.port() == m_home.port();
}

bool DrawingWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // Sub-frames (embedded content of a drawing) may go where they like; they cannot reach the host.
    if (!isMainFrame || isHome(url))
        return true;
    printWarning(QStringLiteral("Navigation away from the drawing page refused: ") + url.toDisplayString());
    return false;
}

void DrawingWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                              int, const QString &)
{
    // The page's own errors are failures of the drawing; its other messages are chatter.
    if (level == ErrorMessageLevel)
        printWarning(QStringLiteral("Console: ") + message);
    else
        printLine(QStringLiteral("Console: ") + message);
}

} // namespace hl

#include "moc_drawing_web_page.cpp"
