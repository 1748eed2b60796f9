#pragma once

#include "features/canvas/views/drawing_view.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QNetworkAccessManager;
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace hl {

class CustomLoadingIndicator;
class DrawingBridge;
class DrawingPageServer;
class DrawingWebPage;
class NativeSurfaceHost;

// One canvas in the drawing page: serves the page from its own loopback server, shows it in a web view
// with a browser profile per user, hands the stored scene to it once it has loaded, and hands every
// scene it pulls back to the host. A scene is saved only once the stored one is really on the page,
// and an empty scene replaces a stored drawing only after the user touched the page.
class ExcalidrawScreen : public DrawingView
{
    Q_OBJECT
public:
    struct Options
    {
        // The drawing page file.
        QString pagePath;
        // The browser profile's folder; empty: WebView/<user id> in the app's data folder.
        QString profileFolder;
        // Asks for the folder exports go to; empty when the user cancels. Empty: a folder dialog.
        std::function<QCoro::Task<QString>()> pickFolder;
    };

    ExcalidrawScreen(std::shared_ptr<CanvasModel> canvas, CanvasUpdated onCanvasUpdated, Options options,
                     QWidget *parent = nullptr);
    ~ExcalidrawScreen() override;

    QCoro::Task<bool> saveCurrentDiagram() override;
    QCoro::Task<void> fullCleanup() override;

    std::shared_ptr<CanvasModel> canvas() const { return m_canvas; }
    bool isContentLoaded() const { return m_isContentLoaded; }
    // Whether the stored scene is on the page (or there was none).
    bool isStoredSceneShown() const { return m_storedSceneShown; }
    std::optional<QString> statusMessage() const { return m_statusMessage; }
    QUrl pageUrl() const;
    QWebEngineView *webView() const { return m_view; }
    // Runs a script in the page; throws AppException without one.
    QCoro::Task<QVariant> evaluateJavaScript(QString script);

Q_SIGNALS:
    // The stored scene has been handed to the page (or the hand-over ended); saves are allowed.
    void contentLoaded();
    void statusChanged();
    // A change of the page has waited out its second and been saved or refused.
    void changeProcessed();

private:
    QCoro::Task<void> startLocalServer();
    QCoro::Task<void> initWebView();
    QCoro::Task<void> tryInitWebView();
    void initWebViewEnvironment();
    QString webViewUserDataPath() const;
    QCoro::Task<void> clearAllCacheAndCookies();
    void rebuild();
    void buildWebView();
    void dropWebView();
    void addJavaScriptHandlers();
    QCoro::Task<void> onLoadFinished(bool ok);
    QCoro::Task<void> injectExcalidrawSetup();
    QCoro::Task<void> loadDiagramContent();
    QCoro::Task<void> waitForPage();
    QCoro::Task<void> retryAfterCrash();

    void onCalled(const QString &name, const QJsonArray &arguments, int id);
    QCoro::Task<void> answer(QString name, QJsonArray arguments, int id);
    void onExcalidrawChange(const QJsonArray &arguments);
    void processChange();
    void savePendingChange();
    bool mayReplace(const QJsonObject &scene, bool userActed);
    bool storeScene(const QJsonObject &scene, bool userActed);

    QCoro::Task<void> saveBase64File(QString data, QString name);
    QCoro::Task<void> processBlobUrl(QString url, QString name);
    QCoro::Task<void> handleDownload(QUrl url, QString suggestedName);
    void onDownloadRequested(QWebEngineDownloadRequest *download);
    QCoro::Task<QString> pickFolder();

    void setStatus(std::optional<QString> message);
    void showStatusFor(const QString &message, std::chrono::milliseconds shown);

    std::shared_ptr<CanvasModel> m_canvas;
    CanvasUpdated m_onCanvasUpdated;
    Options m_options;
    QString m_token;

    // The page lives as long as its view; the controller is what scripts and handlers go through, and
    // is dropped by the clean-up.
    DrawingWebPage *m_page = nullptr;
    QPointer<DrawingWebPage> m_controller;
    QWebEngineView *m_view = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    DrawingBridge *m_bridge = nullptr;
    DrawingPageServer *m_server = nullptr;
    QNetworkAccessManager *m_network = nullptr;

    bool m_isWebViewReady = false;
    bool m_isContentLoaded = false;
    bool m_storedSceneShown = false;
    bool m_isRecreatingView = false;
    int m_retryCount = 0;
    static constexpr int m_maxRetries = 3;
    std::optional<QString> m_statusMessage;
    std::optional<QByteArray> m_htmlContent;
    std::optional<quint16> m_serverPort;

    QTimer m_saveTimer;
    QTimer m_changeTimer;
    QJsonArray m_pendingChange;

    NativeSurfaceHost *m_bodyHost = nullptr;
    QWidget *m_viewHolder = nullptr;
    CustomLoadingIndicator *m_loading = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace hl
