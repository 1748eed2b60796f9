#pragma once

#include "base/state/provider.h"
#include "features/ai/models/web_view_window.h"
#include "features/ai/models/web_view_window_factory.h"
#include "features/ai/services/markmap_settings.h"
#include "llm/providers/llm_endpoints.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

class QTimer;

namespace hl {

// Shows a text, as a rule an AI answer, as an interactive mind map in a separate web-view window:
// a chat model restructures it into heading-structured Markdown, a page rendering that Markdown is
// written to a temporary file and opened. One window at a time; it closes itself five minutes after
// opening, and its files go shortly after it closes.
class MarkmapService : public QObject
{
    Q_OBJECT
public:
    // The restructuring model is asked at its address in `llmEndpoints`.
    explicit MarkmapService(std::shared_ptr<const llm::LlmEndpoints> llmEndpoints, QObject *parent = nullptr);

    // The widget layer installs the real windows at start-up; without a factory no web view is
    // available.
    void setWebViewFactory(std::unique_ptr<WebViewWindowFactory> factory);
    void setSettings(const MarkmapSettings &settings);
    MarkmapSettings settings() const { return m_settings; }

    // Completes once the window is open and its status logged; fails with the error that stopped it.
    QCoro::Task<> openMarkmap(QString text, QString apiKey, QString modelName);
    // Deletes every remembered file that still exists, then forgets them all.
    QCoro::Task<> cleanupTempFiles();

    bool isWebviewOpen() const { return m_isWebviewOpen; }
    QStringList tempFiles() const { return m_tempFiles; }

    // Drops every Markdown code-fence line of a model reply.
    static QString _removeCodeBlocks(const QString &text);
    QString _generateMarkmapHTML(const QString &markdown) const;

private:
    QCoro::Task<QString> _processTextForMarkmapWithLLM(QString text, QString apiKey, QString modelName);
    QCoro::Task<QString> _createTempHTMLFile(QString html);
    QCoro::Task<> _checkMarkmapStatus();
    void _scheduleAutoCleanup();
    QCoro::Task<> _safeCloseWebview();
    void _handleWebviewClosed();

    std::unique_ptr<WebViewWindowFactory> m_factory;
    MarkmapSettings m_settings;

    std::shared_ptr<const llm::LlmEndpoints> m_llmEndpoints;
    QPointer<WebViewWindow> m_webview;
    bool m_isWebviewOpen = false;
    QStringList m_tempFiles;
    QTimer *m_autoCleanupTimer = nullptr;
};

// The container's one mind-map service; without the app's windows (useWebViewModule) it has no web
// view to open.
extern const Provider<std::shared_ptr<MarkmapService>> markmapServiceProvider;

} // namespace hl
