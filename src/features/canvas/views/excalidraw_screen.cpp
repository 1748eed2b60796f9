/*
 * Shows one canvas in a web page served by a local server and keeps the canvas content in step
 * with what is drawn. Reading the page file and preparing the profile run side by side; rebuild()
 * makes the view once both are done, and the stored scene is handed over after the page has
 * loaded. Changes come back through the bridge, a 30-second timer or saveCurrentDiagram(), and
 * meet in storeScene(), which asks mayReplace() first. m_isContentLoaded and m_storedSceneShown
 * guard the stored drawing meanwhile. The coroutines can outlive the screen, so they check a
 * QPointer to it after waiting.
 */
#include "features/canvas/views/excalidraw_screen.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/io/file_work.h"
#include "base/log/console.h"
#include "features/canvas/views/drawing_bridge.h"
#include "features/canvas/views/drawing_page_scripts.h"
#include "features/canvas/views/drawing_page_server.h"
#include "features/canvas/views/drawing_scene.h"
#include "features/canvas/views/drawing_web_page.h"
#include "features/canvas/views/export_file.h"
#include "ui/custom_loading_indicator.h"
#include "ui/file_picker.h"
#include "ui/native_surface_host.h"
#include "ui/page_script.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <QCoroNetworkReply>
#include <QCoroTimer>

namespace hl {

using namespace std::chrono_literals;

namespace {

// Text of a JSON value for the log. QJsonDocument holds only an object or an array, so other
// values go through QVariant: true gives "true", an undefined value an empty text.
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

// The web channel's own script, which the host's bridge script needs before it.
QString webChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // When the resource cannot be opened the result is empty, and the injected script then
    // consists of the bridge part alone.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

ExcalidrawScreen::ExcalidrawScreen(std::shared_ptr<CanvasModel> canvas, CanvasUpdated onCanvasUpdated,
                                   Options options, QWidget *parent)
    : DrawingView(parent)
    , m_canvas(std::move(canvas))
    , m_onCanvasUpdated(std::move(onCanvasUpdated))
    , m_options(std::move(options))
    , m_token(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_network(new QNetworkAccessManager(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new QLabel(m_canvas->title, this);
    title->setObjectName(QStringLiteral("canvasTitle"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // The space around the title is the layout's: a style sheet polishing the label again (as the
    // window's does when the user comes back to this page) would set a label's own margins to none.
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 12, 16, 12);
    titleRow->addWidget(title);
    layout->addLayout(titleRow);

    // The page with what is laid over it, in a window of its own once the page is made.
    auto *body = new QWidget;
    m_bodyHost = new NativeSurfaceHost(body, this);
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    m_viewHolder = new QWidget(body);
    auto *holderLayout = new QVBoxLayout(m_viewHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_viewHolder, 0, 0);
    m_loading = new CustomLoadingIndicator(body);
    // The view holder, the loading indicator and the status box share grid cell (0, 0) and so
    // overlap. The raise() calls below fix the order: the indicator above the page, the status
    // message above both.
    stack->addWidget(m_loading, 0, 0);
    auto *statusBox = new QWidget(body);
    auto *statusLayout = new QVBoxLayout(statusBox);
    statusLayout->setContentsMargins(20, 0, 20, 20);
    auto *statusFrame = new QFrame(statusBox);
    statusFrame->setObjectName(QStringLiteral("drawingStatusBox"));
    statusFrame->setStyleSheet(theme::styleSheet(
        QStringLiteral("#drawingStatusBox { background: %1; border-radius: 8px; }"), {theme::messageDark}));
    auto *frameLayout = new QVBoxLayout(statusFrame);
    frameLayout->setContentsMargins(16, 12, 16, 12);
    m_status = new QLabel(statusFrame);
    m_status->setObjectName(QStringLiteral("drawingStatus"));
    m_status->setWordWrap(true);
    m_status->setStyleSheet(theme::styleSheet(
        QStringLiteral("#drawingStatus { color: %1; background: transparent; }"), {theme::textOnDark}));
    frameLayout->addWidget(m_status);
    statusLayout->addWidget(statusFrame);
    stack->addWidget(statusBox, 0, 0, Qt::AlignBottom);
    m_loading->raise();
    statusBox->raise();
    layout->addWidget(m_bodyHost, 1);

    // Single shot with a one-second interval: each start() begins the second again, so a run of
    // quick changes leads to one save after the last of them.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(1s);
    connect(&m_changeTimer, &QTimer::timeout, this, &ExcalidrawScreen::processChange);
    m_saveTimer.setInterval(30s);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        // While a page is loading or gone there is nothing to save; without this test
        // saveCurrentDiagram() would log its warning on every tick.
        if (m_isContentLoaded && m_controller)
            spawn(this, saveCurrentDiagram(), QStringLiteral("다이어그램 저장 중 오류: "));
    });
    m_saveTimer.start();

    // The server start and the web view start may finish in either order, as both end in
    // rebuild(). If the profile is ready at 300 ms and the server at 450 ms, the server's
    // rebuild() makes the view; the other way round, the profile's does.
    spawn(this, startLocalServer(), QStringLiteral("로컬 서버 시작 실패: "),
          QStringLiteral("다이어그램 화면을 열지 못했습니다. 잠시 후 다시 시도해 주세요."));
    QTimer::singleShot(300ms, this, [this] {
        spawn(this, initWebView(), QStringLiteral("WebView 생성 실패: "),
              QStringLiteral("다이어그램 화면을 열지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    rebuild();
}

ExcalidrawScreen::~ExcalidrawScreen()
{
    // A change still waiting out its second is the user's latest drawing: keep it.
    if (m_changeTimer.isActive()) {
        m_changeTimer.stop();
        // Called directly and not through processChange(), so the drawing is stored and the host's
        // callback runs, but changeProcessed is not emitted from a half-destroyed screen.
        savePendingChange();
    }
    if (m_controller) {
        // Sent without waiting for a result, since a destructor cannot suspend. After
        // fullCleanup() m_controller is already null and this is skipped.
        m_controller->runJavaScript(drawing_page_scripts::clearStorage());
        m_controller = nullptr;
    }
    m_saveTimer.stop();
    // The page before its profile: a profile must outlive every page made with it.
    delete m_view;
    // The page is created without a parent and a view does not take ownership in setPage(), so the
    // screen deletes it itself, here and in dropWebView().
    delete m_page;
    delete m_profile;
}

// Empty until startLocalServer() has created the server object.
QUrl ExcalidrawScreen::pageUrl() const
{
    return m_server ? m_server->url() : QUrl();
}

// Runs a script in the current page and gives its result. It throws when there is no page, so
// callers either test m_controller first or catch. The script is taken by value because a
// reference could dangle once the coroutine suspends.
QCoro::Task<QVariant> ExcalidrawScreen::evaluateJavaScript(QString script)
{
    const QPointer<QWebEnginePage> page(m_controller.data());
    if (!page)
        throw AppException(QStringLiteral("WebView가 초기화되지 않음"));
    co_return co_await runPageScript(page, std::move(script));
}

QCoro::Task<void> ExcalidrawScreen::startLocalServer()
{
    // The screen may be deleted while this coroutine waits. After a co_await, members may be
    // touched only once self has been found non-null; the other coroutines here follow the same
    // rule.
    const QPointer<ExcalidrawScreen> self(this);
    // The page is read off the GUI thread; the web view waits for the server's port.
    QCoro::Task<FileReadResult> reading = readWholeFileOffThread(m_options.pagePath);
    const FileReadResult page = co_await std::move(reading);
    if (!self)
        co_return;
    try {
        if (!page.ok())
            throw AppException(QStringLiteral("FileSystemException: Cannot open file, path = '") +
                               m_options.pagePath + QStringLiteral("', ") + page.errorString);
        // The bytes are kept in a member and handed to the server from there; m_serverPort is set
        // only when start() returns, and it is what rebuild() waits for.
        m_htmlContent = page.bytes;
        m_server = new DrawingPageServer(this);
        m_serverPort = m_server->start(*m_htmlContent);
        printLine(QStringLiteral("로컬 HTTP 서버 시작됨: ") +
                  m_server->url().toString(QUrl::StripTrailingSlash));
    } catch (...) {
        printWarning(QStringLiteral("로컬 서버 시작 실패: ") + errorText(std::current_exception()));
    }
    // Runs after a failure too. m_serverPort is then still unset, so no view is made.
    rebuild();
}

// The first start, with a fresh retry count. retryAfterCrash() calls tryInitWebView() directly
// instead: going through here would reset m_retryCount, and a page that keeps crashing would be
// retried without end.
QCoro::Task<void> ExcalidrawScreen::initWebView()
{
    m_isRecreatingView = false;
    m_retryCount = 0;
    co_await tryInitWebView();
}

QCoro::Task<void> ExcalidrawScreen::tryInitWebView()
{
    const QPointer<ExcalidrawScreen> self(this);
    // Does something only while a page exists. On the first start, and after a crash has dropped
    // the page, m_controller is null and this returns at once.
    co_await clearAllCacheAndCookies();
    if (!self)
        co_return;
    initWebViewEnvironment();
    // Means that the profile is ready for a page, not that a view exists. The view is made by the
    // rebuild() below, or by the server's if the port is not known yet.
    m_isWebViewReady = true;
    m_isRecreatingView = false;
    rebuild();
}

void ExcalidrawScreen::initWebViewEnvironment()
{
    // The profile outlives a crashed page: dropWebView() leaves it, and the next page uses it
    // again. Returning here also keeps downloadRequested from being connected twice, which would
    // handle each download twice.
    if (m_profile)
        return;
    const QString folder = webViewUserDataPath();
    // A profile with a name keeps its data on disk, unlike an unnamed one. The paths are set
    // before the first page is made with it.
    m_profile = new QWebEngineProfile(QStringLiteral("drawing"), this);
    m_profile->setPersistentStoragePath(folder);
    m_profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &ExcalidrawScreen::onDownloadRequested);
}

QString ExcalidrawScreen::webViewUserDataPath() const
{
    // A folder given in the options is used as it is; the folder per user is worked out only
    // without one.
    QString folder = m_options.profileFolder;
    if (folder.isEmpty()) {
        // One folder per user, so that one user's page storage never shows in another's drawings.
        QString user = m_canvas->creatorId;
        // Path separators and dots go, so the id stays one folder name below WebView:
        // "u-12/../a.b" becomes "u-12ab". An id with no allowed character at all ends up as
        // "anonymous".
        user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
        if (user.isEmpty())
            user = QStringLiteral("anonymous");
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                     .filePath(QStringLiteral("WebView/") + user);
    }
    QDir().mkpath(folder);
    return folder;
}

QCoro::Task<void> ExcalidrawScreen::clearAllCacheAndCookies()
{
    if (!m_controller)
        co_return;
    try {
        m_profile->clearHttpCache();
        co_await evaluateJavaScript(drawing_page_scripts::clearStorage());
    } catch (...) {
        // Clean-up of the page's cache; the drawing is not touched.
        printWarning(QStringLiteral("캐시/쿠키 정리 오류: ") + errorText(std::current_exception()));
    }
}

// Brings the widgets in line with the state flags and may be called at any time. It is also the
// one place that makes the web view, so code that changes one of these flags calls it afterwards.
void ExcalidrawScreen::rebuild()
{
    // All four conditions are needed: a profile, no recovery under way, a running server and no
    // view yet. The last makes repeated calls harmless, for instance on each status change.
    if (m_isWebViewReady && !m_isRecreatingView && m_serverPort && !m_view)
        buildWebView();
    if (m_view)
        m_view->setVisible(!m_isRecreatingView);
    m_loading->setVisible(!m_isContentLoaded || m_isRecreatingView);
    // Climbs from the label over its coloured frame to the outer box, so that the margins vanish
    // with the message. It relies on the nesting made in the constructor; another widget in
    // between would hide the wrong one.
    m_status->parentWidget()->parentWidget()->setVisible(m_statusMessage.has_value());
    m_status->setText(m_statusMessage.value_or(QString()));
}

// Makes page, handlers and view, then loads. It dereferences m_profile and m_server, so it may run
// only under the conditions rebuild() tests.
void ExcalidrawScreen::buildWebView()
{
    m_page = new DrawingWebPage(m_profile, m_server->url(), nullptr);
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    m_page->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    m_controller = m_page;
    // Before load(), since the bridge script is injected when the document is created and a page
    // already loading could miss it.
    addJavaScriptHandlers();
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        // Until the stored scene is on the new page, nothing the page says is saved.
        m_isContentLoaded = false;
        m_storedSceneShown = false;
        m_changeTimer.stop();
    });
    // Connected on the page, so it also runs for a reload: the stored scene is then handed over
    // again, from the canvas content as it is by that time.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        spawn(this, onLoadFinished(ok), QStringLiteral("다이어그램 로드 오류: "),
              QStringLiteral("다이어그램을 불러오지 못했습니다. 새로고침을 시도해 주세요."));
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    spawn(this, retryAfterCrash(), QStringLiteral("WebView 생성 실패: "),
                          QStringLiteral(
                              "다이어그램 화면을 다시 열지 못했습니다. 잠시 후 다시 시도해 주세요."));
            });
    m_bodyHost->withOwnWindow([this] {
        m_view = new QWebEngineView(m_viewHolder);
        m_view->setPage(m_page);
        m_viewHolder->layout()->addWidget(m_view);
    });
    m_page->load(m_server->url());
}

// Removes view and page but keeps profile and server for the next page. m_controller is cleared
// first, so that coroutines still waiting find no page; m_view must become null, or rebuild()
// would never make a new one.
void ExcalidrawScreen::dropWebView()
{
    m_controller = nullptr;
    m_changeTimer.stop();
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
}

QCoro::Task<void> ExcalidrawScreen::retryAfterCrash()
{
    const QPointer<ExcalidrawScreen> self(this);
    // Out of attempts: m_isRecreatingView stays as it is, no timer is started, and the user only
    // gets the message.
    if (m_retryCount >= m_maxRetries) {
        printWarning(QStringLiteral("WebView 생성 실패: the page's process ended"));
        showStatusFor(QStringLiteral("WebView 초기화 중 오류가 발생했습니다. 다시 시도해주세요."), 3s);
        co_return;
    }
    ++m_retryCount;
    // With this set, the rebuild() in the timer below hides the dead view and shows the indicator
    // but makes no new view; tryInitWebView() clears the flag after the pause.
    m_isRecreatingView = true;
    // Both flags drop at once, so neither the save timer nor a late call can store anything from
    // the dead page.
    m_isContentLoaded = false;
    m_storedSceneShown = false;
    printWarning(
        QStringLiteral("WebView 생성 실패, 재시도 중... (%1/%2)").arg(m_retryCount).arg(m_maxRetries));
    // The crashed page goes once its signal has returned.
    QTimer::singleShot(0, this, [this] {
        dropWebView();
        rebuild();
    });
    // The pause grows with the attempts: 500 ms before the first, 1 s before the second. The zero
    // timer above has fired long before, so m_view is null when tryInitWebView() rebuilds.
    co_await QCoro::sleepFor(m_retryCount * 500ms);
    if (!self)
        co_return;
    co_await tryInitWebView();
}

// Connects a new page with the screen; it runs once for each page made, as channel and script
// belong to that page. Bridge and script get the same m_token, which is made once per screen and
// stays the same for a recreated page.
void ExcalidrawScreen::addJavaScriptHandlers()
{
    auto *channel = new QWebChannel(m_page);
    m_bridge = new DrawingBridge(m_token, channel);
    channel->registerObject(QStringLiteral("hearthloomBridge"), m_bridge);
    m_page->setWebChannel(channel);
    connect(m_bridge, &DrawingBridge::called, this, &ExcalidrawScreen::onCalled);

    QWebEngineScript script;
    script.setName(QStringLiteral("hearthloom-host"));
    // At document creation the script runs before the page's own scripts, so those can call the
    // host from their first line.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world is the one the page's own code runs in; in an isolated world it would not see
    // the functions defined here.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    // The channel's script has to come first, as the bridge builds on it. The line break keeps a
    // last line without one from running into the bridge code.
    script.setSourceCode(webChannelScript() + QLatin1Char('\n') + drawing_page_scripts::hostBridge(m_token));
    m_page->scripts().insert(script);
}

QCoro::Task<void> ExcalidrawScreen::onLoadFinished(bool ok)
{
    const QPointer<ExcalidrawScreen> self(this);
    // Only logged: the steps below still run, and loadDiagramContent() tells the user when the
    // drawing app does not answer.
    if (!ok)
        printWarning(QStringLiteral("그림 페이지를 불러오지 못함: ") + m_server->url().toString());
    // The order matters: the setup goes in first, then the stored scene, and the export hooks only
    // once the page has its drawing.
    co_await injectExcalidrawSetup();
    if (!self)
        co_return;
    co_await loadDiagramContent();
    if (!self || !m_controller)
        co_return;
    // Started but not awaited, with a message of its own, so a failure here does not count as a
    // failure to load the drawing.
    spawn(this, runPageScript(m_controller.data(), drawing_page_scripts::exportInterception()),
          QStringLiteral("Export hooks not installed: "),
          QStringLiteral("내보내기를 준비하지 못했습니다. 새로고침을 시도해 주세요."));
}

QCoro::Task<void> ExcalidrawScreen::injectExcalidrawSetup()
{
    try {
        co_await evaluateJavaScript(drawing_page_scripts::setup());
    } catch (...) {
        // Loading the stored drawing below says itself when the page cannot take it.
        printWarning(QStringLiteral("Excalidraw 설정 스크립트 오류: ") + errorText(std::current_exception()));
    }
}

// Returns when the app answers the probe, and also when the screen is gone, so the caller must
// check its own pointer afterwards.
QCoro::Task<void> ExcalidrawScreen::waitForPage()
{
    // The drawing app takes a moment to come up after the page has loaded; the scene goes to it only
    // then, so that nothing of it is lost to a page that is not listening yet.
    const QPointer<ExcalidrawScreen> self(this);
    // 300 attempts with 100 ms between them give the app about 30 seconds, plus the time the
    // probes take. The first probe goes out without a pause.
    for (int attempt = 0; attempt < 300; ++attempt) {
        const QVariant ready = co_await evaluateJavaScript(drawing_page_scripts::readinessProbe());
        if (!self || ready.toBool())
            co_return;
        co_await QCoro::sleepFor(100ms);
        if (!self)
            co_return;
    }
    throw AppException(QStringLiteral("the drawing app did not come up"));
}

// Hands the stored scene to the page and records how that went. A failure shows a message and
// still ends the loading state; m_storedSceneShown then stays false and keeps the stored drawing
// from being overwritten unasked.
QCoro::Task<void> ExcalidrawScreen::loadDiagramContent()
{
    if (!m_controller)
        co_return;
    const QPointer<ExcalidrawScreen> self(this);
    try {
        co_await waitForPage();
        if (!self)
            co_return;
        // A copy of its own, so a change to the canvas during the waits below does not alter the
        // text being read.
        const QString content = m_canvas->content;
        printLine(QStringLiteral("저장된 콘텐츠 길이: ") + QString::number(content.size()));
        if (!content.isEmpty()) {
            // Two separate questions: whether the page took the scene, and whether the scene had a
            // drawing in it. Content that holds only `appState` can be shown and still gets the
            // "no stored data" message, while an empty `elements` list gets none.
            bool shown = false;
            bool drawingStored = true;
            try {
                const drawing_scene::HandOver scene =
                    drawing_scene::handOver(content, QDateTime::currentMSecsSinceEpoch());
                for (const QString &line : scene.lines)
                    printLine(line);
                drawingStored = scene.hasElements;
                const QVariant result = co_await evaluateJavaScript(
                    drawing_page_scripts::handOver(scene.elements, scene.appState, scene.files));
                if (!self)
                    co_return;
                const QJsonValue answer = QJsonValue::fromVariant(result);
                printLine(QStringLiteral("JavaScript 함수 호출 결과: ") + compact(answer));
                // Only an answer object with a boolean true under `success` counts. No answer,
                // another type or a missing key gives false.
                shown = answer.toObject().value(QStringLiteral("success")).toBool();
            } catch (...) {
                printWarning(QStringLiteral("저장된 콘텐츠 파싱 중 오류: ") +
                             errorText(std::current_exception()));
            }
            // Needed again here: the screen may have gone during a call that ended in an
            // exception, which skips the check inside the try.
            if (!self)
                co_return;
            m_storedSceneShown = shown;
            if (!shown)
                showStatusFor(QStringLiteral("저장된 그림을 불러오지 못했습니다. 새로고침을 시도해주세요."),
                              5s);
            else if (!drawingStored)
                showStatusFor(QStringLiteral("저장된 데이터를 찾을 수 없습니다. 새로고침을 시도해주세요."),
                              5s);
        } else {
            // Nothing stored yet: a new drawing, which opens blank without a word.
            printLine(QStringLiteral("저장된 다이어그램 내용 없음 - 데이터 로드 건너뛰기"));
            // Nothing was left out, so the page counts as up to date. Were this false, the first
            // save would fill the content and mayReplace() would then refuse later saves without a
            // user action.
            m_storedSceneShown = true;
        }
        // Only for the log; the result changes nothing in the loading.
        const QVariant library = co_await evaluateJavaScript(drawing_page_scripts::libraryProbe());
        if (!self)
            co_return;
        if (library.toBool())
            printLine(QStringLiteral("Excalidraw 라이브러리 사용 가능"));
        else
            printWarning(QStringLiteral("Excalidraw 라이브러리 사용 불가"));
        printLine(QStringLiteral("다이어그램 로드 완료"));
    } catch (...) {
        if (!self)
            co_return;
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("다이어그램 로드 오류: ") + error);
        showStatusFor(QStringLiteral("다이어그램을 불러오지 못했습니다: ") + error, 5s);
    }
    // Set after a failure as well, so the indicator goes and the user can draw. From here on
    // changes may be saved, subject to mayReplace().
    m_isContentLoaded = true;
    rebuild();
    printLine(QStringLiteral("이미지 로드 처리 완료"));
    Q_EMIT contentLoaded();
}

// Tries three sources in turn: the scene in the page's storage, the live scene of the app, and
// finally the content the canvas already has. The first one accepted ends the search; true means
// that the host's callback has been called.
QCoro::Task<bool> ExcalidrawScreen::saveCurrentDiagram()
{
    if (!m_controller || !m_isContentLoaded) {
        printWarning(
            QStringLiteral("다이어그램 저장 불가: WebView가 초기화되지 않았거나 콘텐츠가 로드되지 않음"));
        co_return false;
    }
    const QPointer<ExcalidrawScreen> self(this);
    try {
        const QVariant stored = co_await evaluateJavaScript(drawing_page_scripts::storedScene());
        if (!self)
            co_return false;
        // Text that is not JSON gives an empty object: userActed is then false, `item` is
        // undefined, and the search goes on to the live scene.
        const QJsonObject read = QJsonDocument::fromJson(stored.toString().toUtf8()).object();
        const bool userActed = read.value(QStringLiteral("userActed")).toBool();
        const QJsonValue item = read.value(QStringLiteral("item"));
        // `item` is JSON text inside JSON, so it is parsed a second time. The text "null" stands
        // for no scene and is passed over without a warning.
        if (item.isString() && item.toString() != QLatin1String("null")) {
            QJsonParseError error;
            const QJsonDocument scene = QJsonDocument::fromJson(item.toString().toUtf8(), &error);
            if (error.error == QJsonParseError::NoError && scene.isObject()) {
                if (storeScene(scene.object(), userActed))
                    co_return true;
            } else {
                printWarning(QStringLiteral("❌ localStorage 데이터 파싱 오류: ") + error.errorString());
            }
        }

        const QVariant live = co_await evaluateJavaScript(drawing_page_scripts::liveScene());
        if (!self)
            co_return false;
        QString text = live.toString();
        if (!text.isEmpty() && text != QLatin1String("null")) {
            // A scene may come wrapped as a quoted text. The outer quotes go and the inner ones
            // lose their backslash: "{\"a\":1}" with its quotes becomes {"a":1}.
            if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
                text = text.mid(1, text.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
            QJsonParseError error;
            const QJsonDocument scene = QJsonDocument::fromJson(text.toUtf8(), &error);
            if (error.error == QJsonParseError::NoError && scene.isObject()) {
                if (storeScene(scene.object(), userActed))
                    co_return true;
            } else {
                printWarning(QStringLiteral("❌ 직접 API 데이터 파싱 오류: ") + error.errorString());
            }
        }

        // Reached when no source gave a scene or mayReplace() refused it. A refusal implies
        // existing content: with five stored elements and an empty page without a user action,
        // both tries are refused, the five stay and the answer is true.
        if (m_canvas->content.isEmpty()) {
            printWarning(QStringLiteral("데이터를 찾는 모든 방법이 실패함"));
            co_return false;
        }
        printLine(QStringLiteral("이전에 저장된 데이터 유지 (새 데이터를 찾지 못함)"));
        // The content is unchanged, but the canvas gets a new time and goes to the host like any
        // other save.
        m_canvas->updatedAt = QDateTime::currentDateTime();
        m_onCanvasUpdated(m_canvas);
        co_return true;
    } catch (...) {
        // false: the timer's next save tries again, and callers that hand the drawing over check it.
        printWarning(QStringLiteral("다이어그램 저장 중 오류: ") + errorText(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<void> ExcalidrawScreen::fullCleanup()
{
    if (!m_controller)
        co_return;
    const QPointer<ExcalidrawScreen> self(this);
    try {
        // The page's timers stop first, and its storage is cleared only after that.
        co_await evaluateJavaScript(drawing_page_scripts::clearTimers());
        if (!self)
            co_return;
        co_await clearAllCacheAndCookies();
        if (!self)
            co_return;
    } catch (...) {
        // Clean-up while the page goes away.
        printWarning(QStringLiteral("WebView 전체 정리 중 오류: ") + errorText(std::current_exception()));
    }
    // Also reached after a failed script. With m_controller null, saveCurrentDiagram() answers
    // false and the save timer does nothing, though the view itself stays until the screen is
    // destroyed.
    if (self) {
        m_controller = nullptr;
        m_changeTimer.stop();
    }
}

// Decides whether a scene from the page may take the place of the stored content. It refuses only
// where content exists, so a new canvas accepts whatever comes first.
bool ExcalidrawScreen::mayReplace(const QJsonObject &scene, bool userActed)
{
    // A user's own action outranks both checks below; this is how a drawing cleared on purpose
    // gets saved as empty.
    if (userActed)
        return true;
    // A stored drawing the page never got must not be replaced by the page's own empty start.
    if (!m_storedSceneShown && !m_canvas->content.isEmpty()) {
        printLine(QStringLiteral("저장된 그림이 페이지에 없어 덮어쓰지 않음"));
        return false;
    }
    // An empty scene the user did not cause does not replace a drawing: 0 elements over 5 is
    // refused, 0 over 0 passes. Content that cannot be read counts as 0.
    if (drawing_scene::elementCount(scene) == 0 && drawing_scene::elementCount(m_canvas->content) > 0) {
        printLine(QStringLiteral("저장된 그림을 빈 장면으로 덮어쓰지 않음"));
        return false;
    }
    return true;
}

// The one place that writes a new scene into the canvas. It changes the shared object in place and
// hands that same object to the host; false means that nothing was touched.
bool ExcalidrawScreen::storeScene(const QJsonObject &scene, bool userActed)
{
    if (!mayReplace(scene, userActed))
        return false;
    // The model's own encoder lives in the program's canvas library, which this module does not link.
    m_canvas->content = QString::fromUtf8(QJsonDocument(scene).toJson(QJsonDocument::Compact));
    m_canvas->updatedAt = QDateTime::currentDateTime();
    m_onCanvasUpdated(m_canvas);
    return true;
}

void ExcalidrawScreen::onCalled(const QString &name, const QJsonArray &arguments, int id)
{
    // The bridge stays attached to the page wherever it goes, so the page's current address is
    // compared with the server's scheme, host and port before any call is acted on.
    if (!m_controller || !m_controller->isHome(m_controller->url())) {
        printWarning(QStringLiteral("Refused a call from a page that is not the drawing page: ") + name);
        return;
    }
    spawn(this, answer(name, arguments, id), QStringLiteral("Drawing page call failed: "),
          QStringLiteral("다이어그램 화면의 요청을 처리하지 못했습니다. 다시 시도해 주세요."));
}

// Carries out one call of the page and settles it under its id. The result is true unless the
// arguments do not fit (false) or the name is unknown (null). For saveFile, true means that the
// arguments were accepted; how the saving went is told in the status message.
QCoro::Task<void> ExcalidrawScreen::answer(QString name, QJsonArray arguments, int id)
{
    const QPointer<ExcalidrawScreen> self(this);
    QJsonValue result = true;
    if (name == QLatin1String("onExcalidrawChange")) {
        onExcalidrawChange(arguments);
    } else if (name == QLatin1String("saveFile")) {
        if (arguments.isEmpty()) {
            result = false;
        } else {
            const QJsonValue data = arguments.at(0);
            const QJsonValue fileName =
                arguments.size() > 1 ? arguments.at(1) : QJsonValue(QStringLiteral("excalidraw.png"));
            const QJsonValue mimeType =
                arguments.size() > 2 ? arguments.at(2) : QJsonValue(QStringLiteral("image/png"));
            if (!data.isString() || !fileName.isString() || !mimeType.isString()) {
                printWarning(QStringLiteral("saveFile: the data, file name and type must be texts"));
                result = false;
            } else {
                co_await saveBase64File(data.toString(), fileName.toString());
            }
        }
    } else if (name == QLatin1String("handleBlobUrl")) {
        if (arguments.isEmpty()) {
            result = false;
        } else {
            const QJsonValue url = arguments.at(0);
            const QJsonValue fileName =
                arguments.size() > 1 ? arguments.at(1) : QJsonValue(QStringLiteral("excalidraw-download"));
            if (!url.isString() || !fileName.isString()) {
                printWarning(QStringLiteral("handleBlobUrl: the URL and file name must be texts"));
                result = false;
            } else {
                printLine(QStringLiteral("Blob URL 처리 요청: ") + url.toString() +
                          QStringLiteral(", 파일명: ") + fileName.toString());
                co_await processBlobUrl(url.toString(), fileName.toString());
            }
        }
    } else if (name == QLatin1String("saveDiagram")) {
        co_await saveCurrentDiagram();
    } else if (name == QLatin1String("onExcalidrawReady")) {
        printLine(QStringLiteral("Excalidraw 초기화 완료 신호 받음"));
    } else if (name == QLatin1String("onExcalidrawError")) {
        if (!arguments.isEmpty())
            printWarning(QStringLiteral("Excalidraw 오류: ") + compact(arguments.at(0)));
    } else {
        result = QJsonValue::Null;
    }
    // A call may wait long, for example for a folder to be picked, so screen and page are both
    // looked up again before the answer is sent.
    if (self && m_controller)
        m_controller->runJavaScript(drawing_page_scripts::settleCall(id, result));
}

// Keeps only the newest change and starts the second again. Changes at 0, 0.4 and 0.8 s lead to
// one save at 1.8 s, with the last payload.
void ExcalidrawScreen::onExcalidrawChange(const QJsonArray &arguments)
{
    m_pendingChange = arguments;
    m_changeTimer.start();
}

void ExcalidrawScreen::processChange()
{
    savePendingChange();
    Q_EMIT changeProcessed();
}

void ExcalidrawScreen::savePendingChange()
{
    // Taken out before anything can fail, so a payload is handled once: a broken one is logged and
    // not tried again at the next timeout.
    const QJsonArray arguments = std::exchange(m_pendingChange, QJsonArray());
    try {
        // A missing or null change is passed over quietly; any other value that is not an object
        // is reported as an error below.
        if (arguments.isEmpty() || arguments.at(0).isNull())
            return;
        if (!arguments.at(0).isObject())
            throw AppException(QStringLiteral("the change is not an object"));
        if (!m_isContentLoaded) {
            printLine(QStringLiteral("저장된 그림을 불러오기 전의 변경은 저장하지 않음"));
            return;
        }
        const std::optional<QJsonObject> scene = drawing_scene::fromChange(arguments.at(0));
        if (!scene)
            return;
        // The second argument is optional. Without it at(1) is undefined, toObject() gives an
        // empty object, and the change counts as not made by the user.
        const bool userActed = arguments.at(1).toObject().value(QStringLiteral("userAction")).toBool();
        if (!storeScene(*scene, userActed))
            return;
        printLine(
            QStringLiteral("Excalidraw 변경사항 디바운스 저장됨: ") +
            QString::number(arguments.at(0).toObject().value(QStringLiteral("elements")).toArray().size()) +
            QStringLiteral("개 요소"));
    } catch (...) {
        // The next change or the timer's save stores the drawing again.
        printWarning(QStringLiteral("Excalidraw 변경사항 처리 오류: ") + errorText(std::current_exception()));
    }
}

// The folder the user chose, or an empty text when the dialog was cancelled. A picker given in the
// options takes the dialog's place.
QCoro::Task<QString> ExcalidrawScreen::pickFolder()
{
    if (m_options.pickFolder)
        co_return co_await m_options.pickFolder();
    const QStringList picked = co_await pickPaths(this, QString(), QString(), QFileDialog::Directory);
    co_return picked.isEmpty() ? QString() : picked.constFirst();
}

// Data and name are taken by value, since they must survive the wait for the folder. Nothing is
// decoded until a folder has been chosen.
QCoro::Task<void> ExcalidrawScreen::saveBase64File(QString data, QString name)
{
    const QPointer<ExcalidrawScreen> self(this);
    const QString folder = co_await pickFolder();
    if (!self)
        co_return;
    if (folder.isEmpty()) {
        setStatus(QStringLiteral("저장이 취소되었습니다."));
        co_return;
    }
    try {
        // Strict decoding: one invalid character fails the whole text instead of being skipped and
        // giving a damaged file. The text must be bare base64, as the colon of a "data:" prefix is
        // already invalid.
        const auto decoded =
            QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw AppException(QStringLiteral("FormatException: Invalid base64 data"));
        const QString path = co_await export_file::write(folder, name, *decoded);
        if (!self)
            co_return;
        printLine(QStringLiteral("파일 경로 in saveBase64File: ") + path);
        showStatusFor(export_file::safeName(name) + QStringLiteral(" 파일이 저장되었습니다."), 3s);
    } catch (...) {
        if (self)
            showStatusFor(QStringLiteral("파일 저장 실패: ") + errorText(std::current_exception()), 3s);
    }
}

QCoro::Task<void> ExcalidrawScreen::processBlobUrl(QString url, QString name)
{
    if (!m_controller)
        co_return;
    const QPointer<ExcalidrawScreen> self(this);
    setStatus(QStringLiteral("다운로드 처리 중..."));
    try {
        // The address goes into a script run in the page, and only blob addresses are meant to be
        // read there.
        if (!url.startsWith(QLatin1String("blob:")))
            throw AppException(QStringLiteral("not a blob URL: ") + url);
        co_await evaluateJavaScript(drawing_page_scripts::blobReading(url, name));
    } catch (...) {
        if (self)
            showStatusFor(QStringLiteral("Blob URL 처리 오류: ") + errorText(std::current_exception()), 3s);
    }
}

void ExcalidrawScreen::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    // The signal belongs to the profile and not to a page, so downloads of another page, or of one
    // already dropped, are left alone.
    if (!m_page || download->page() != m_page)
        return;
    const QUrl url = download->url();
    const QString suggested = download->suggestedFileName();
    // The engine's own download is stopped and the screen fetches the file itself, into a folder
    // the user picks. Address and name are read beforehand, so the request object is not needed
    // later.
    download->cancel();
    spawn(this, handleDownload(url, suggested), QStringLiteral("다운로드 실패: "),
          QStringLiteral("파일을 내려받지 못했습니다. 다시 시도해 주세요."));
}

QCoro::Task<void> ExcalidrawScreen::handleDownload(QUrl url, QString suggestedName)
{
    const QPointer<ExcalidrawScreen> self(this);
    printLine(QStringLiteral("다운로드 요청 URL: ") + url.toString());
    // A blob address exists only inside the page that made it. The application's network access
    // cannot fetch it, so the page has to read it.
    if (url.scheme() == QLatin1String("blob")) {
        printLine(QStringLiteral("Blob URL 감지: ") + url.toString());
        co_await processBlobUrl(url.toString(),
                                suggestedName.isEmpty() ? QStringLiteral("excalidraw-file") : suggestedName);
        co_return;
    }
    // Without a suggested name the part after the last slash is used: "files/a/b.png" gives
    // "b.png".
    const QString name =
        suggestedName.isEmpty() ? url.toString().section(QLatin1Char('/'), -1) : suggestedName;
    printLine(QStringLiteral("다운로드 파일명: ") + name);
    const QString folder = co_await pickFolder();
    if (!self)
        co_return;
    printLine(QStringLiteral("선택된 디렉토리: ") + folder);
    if (folder.isEmpty()) {
        setStatus(QStringLiteral("다운로드가 취소되었습니다."));
        co_return;
    }
    setStatus(name + QStringLiteral(" 다운로드 중..."));
    try {
        // Other schemes, such as "file" or "data", end here with an error before a request is
        // made.
        if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
            throw AppException(QStringLiteral("다운로드 실패: ") + url.scheme());
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
            m_network->get(QNetworkRequest(url)), [](QNetworkReply *r) { r->deleteLater(); });
        co_await reply.get();
        if (!self)
            co_return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only 200 is accepted. A request that failed before any HTTP answer has no status
        // attribute, which reads as 0 and ends here as well.
        if (status != 200)
            throw AppException(QStringLiteral("다운로드 실패: ") + QString::number(status));
        co_await export_file::write(folder, name, reply->readAll());
        if (!self)
            co_return;
        showStatusFor(export_file::safeName(name) + QStringLiteral(" 파일이 다운로드되었습니다."), 3s);
    } catch (...) {
        if (self)
            showStatusFor(QStringLiteral("다운로드 실패: ") + errorText(std::current_exception()), 3s);
    }
}

// Sets or, with nullopt, removes the message over the page. It starts no timer, so the text stays
// until another call replaces or clears it.
void ExcalidrawScreen::setStatus(std::optional<QString> message)
{
    m_statusMessage = std::move(message);
    rebuild();
    Q_EMIT statusChanged();
}

void ExcalidrawScreen::showStatusFor(const QString &message, std::chrono::milliseconds shown)
{
    setStatus(message);
    // Clears whatever is shown by then, as a newer message replaces this one.
    QTimer::singleShot(shown, this, [this] { setStatus(std::nullopt); });
}

} // namespace hl

#include "moc_excalidraw_screen.cpp"
