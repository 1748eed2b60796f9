#include "features/ai/views/markmap_window.h"

#include "ui/native_surface_host.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace hl {

MarkmapWindow::MarkmapWindow(const WebViewWindowConfig &config) : m_openMaximized(config.openMaximized)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(config.title);
    if (config.usePositionAndSize)
        setGeometry(config.x, config.y, config.width, config.height);
    else
        resize(config.width, config.height);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view, and the page it parents, are created before the profile: children go in creation
    // order, and a profile must outlive its pages. It draws in a window of its own, so that this one
    // shows at once and never goes black while the view gets ready.
    auto *viewHost = new NativeSurfaceHost(new QWidget, this);
    viewHost->withOwnWindow([this, viewHost] {
        auto *viewLayout = new QVBoxLayout(viewHost->content());
        viewLayout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWebEngineView(viewHost->content());
        viewLayout->addWidget(m_view);
    });
    layout->addWidget(viewHost);
    if (config.userDataFolder.isEmpty()) {
        m_profile = new QWebEngineProfile(this);
    } else {
        m_profile = new QWebEngineProfile(QStringLiteral("markmap"), this);
        m_profile->setPersistentStoragePath(config.userDataFolder);
    }
    m_page = new QWebEnginePage(m_profile, m_view);
    m_view->setPage(m_page);
    // The page is a local file showing model output: it may not read other local files. Its own
    // content policy names the only hosts it may reach, which a page from a CDN needs.
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);

    connect(m_page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        if (request.toggleOn())
            showFullScreen();
        else
            showNormal();
    });
}

void MarkmapWindow::setUserAgentApplicationName(const QString &name)
{
    m_profile->setHttpUserAgent(m_profile->httpUserAgent() + name);
}

void MarkmapWindow::launch(const QUrl &url)
{
    m_view->load(url);
    if (m_openMaximized)
        showMaximized();
    else
        show();
}

void MarkmapWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

} // namespace hl

#include "moc_markmap_window.cpp"
