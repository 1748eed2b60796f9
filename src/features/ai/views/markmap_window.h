#pragma once

#include "features/ai/models/web_view_window_config.h"

#include <QString>
#include <QUrl>
#include <QWidget>

class QCloseEvent;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace hl {

// The separate mind-map window: one web view filling a top-level window. It deletes itself once
// closed, and has a browser profile of its own so that its user agent suffix stays its own.
class MarkmapWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MarkmapWindow(const WebViewWindowConfig &config);

    void setUserAgentApplicationName(const QString &name);
    void launch(const QUrl &url);
    QWebEnginePage *page() const { return m_page; }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_openMaximized = false;
    QWebEngineView *m_view = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
};

} // namespace hl
