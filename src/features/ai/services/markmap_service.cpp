/*
 * Turns a text into a mind map in a web-view window and clears up afterwards. Opening closes any
 * earlier window, has a chat model restructure the text, writes the resulting page to a temporary
 * file, launches a window on it, logs its status and starts the timer that closes it. Closing by
 * the user, by the timer or after an error leads to one handler that resets the window state and
 * schedules the deletion of the files. The open flag, the window pointer and the list of files are
 * shared by these steps, which interleave wherever a coroutine waits.
 */
#include "features/ai/services/markmap_service.h"

#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/io/file_work.h"
#include "base/io/off_thread.h"
#include "base/log/console.h"
#include "features/ai/services/llm_model_service.h"
#include "features/ai/services/markmap_page.h"
#include "features/ai/services/markmap_prompts.h"
#include "llm/messages/chat_message.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <QCoroTimer>

namespace hl {

namespace {

// White space and line ends as the web's regular expressions know them in multi-line mode: U+2028
// and U+2029 and a lone carriage return end lines too.
const QString space =
    QStringLiteral("[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
                   "\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");
const QString lineStart = QStringLiteral("(?:^|(?<=[\\r\\x{2028}\\x{2029}]))");
// Only looks ahead, so the line end after a closing fence stays in the text and the lines around
// it are not joined.
const QString lineEnd = QStringLiteral("(?=[\\n\\r\\x{2028}\\x{2029}]|\\z)");

QRegularExpression multiLine(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption);
}

WebViewWindowConfig windowConfig()
{
    WebViewWindowConfig config;
    config.width = 1200;
    config.height = 800;
    config.x = 0;
    config.y = 0;
    config.title = QStringLiteral("🧠 AI Response Markmap - Markmap");
    config.titleBarHeight = 40;
    config.titleBarTopPadding = 0;
    config.usePositionAndSize = false;
    config.openMaximized = false;
    return config;
}

QString temporaryRoot()
{
    // TEMP names the folder where it is set; elsewhere the system's temporary folder serves.
    const QString temp = qEnvironmentVariable("TEMP");
    // An empty TEMP counts as not set.
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

} // namespace

const Provider<std::shared_ptr<MarkmapService>> markmapServiceProvider{[](Ref &ref) {
    return std::make_shared<MarkmapService>(ref.watch(llm::llmEndpointsProvider));
}};

MarkmapService::MarkmapService(std::shared_ptr<const llm::LlmEndpoints> llmEndpoints, QObject *parent)
    : QObject(parent)
    , m_settings(MarkmapSettings::fromSettings())
    , m_llmEndpoints(std::move(llmEndpoints))
    , m_autoCleanupTimer(new QTimer(this))
{
    m_autoCleanupTimer->setSingleShot(true);
    connect(m_autoCleanupTimer, &QTimer::timeout, this, [this] {
        printLine(QStringLiteral("자동 정리 시간 도달 - 웹뷰와 임시 파일을 정리합니다."));
        // A timer slot cannot await, so the closing coroutine is handed to spawn together with the
        // prefix for its error message.
        spawn(_safeCloseWebview(), QStringLiteral("웹뷰 닫기 중 오류: "));
    });
}

void MarkmapService::setWebViewFactory(std::unique_ptr<WebViewWindowFactory> factory)
{
    m_factory = std::move(factory);
}

void MarkmapService::setSettings(const MarkmapSettings &settings)
{
    // Delays and the folder name are read when they are needed, so a change affects later steps,
    // but a countdown already running keeps its length.
    m_settings = settings;
}

QCoro::Task<> MarkmapService::openMarkmap(QString text, QString apiKey, QString modelName)
{
    // C++ does not allow co_await inside a catch block. The error is therefore kept here and the
    // window closed after the handler, before the error is thrown on to the caller.
    std::exception_ptr failure;
    try {
        if (!m_factory || !m_factory->isAvailable())
            throw AppException(QStringLiteral("웹뷰를 사용할 수 없습니다."));
        if (text.trimmed().isEmpty())
            throw AppException(QStringLiteral("마크다운 내용이 비어있습니다."));

        // Returns at once when no window is open; otherwise it includes the wait after closing, so
        // the old window's state is reset before the new one is stored.
        co_await _safeCloseWebview();
        const QString markdown = co_await _processTextForMarkmapWithLLM(text, apiKey, modelName);
        const QString path = co_await _createTempHTMLFile(_generateMarkmapHTML(markdown));

        WebViewWindow *window = m_factory->createWindow(windowConfig());
        m_webview = window;
        window->setUserAgentApplicationName(QStringLiteral(" MarkmapViewer/2.0.0"));
        // Connected before launch so that a close is noticed from the first moment the window
        // shows.
        connect(window, &WebViewWindow::closed, this, [this] {
            printLine(QStringLiteral("Markmap 웹뷰 창이 닫혔습니다"));
            _handleWebviewClosed();
        });
        window->launch(QUrl::fromLocalFile(path));
        m_isWebviewOpen = true;

        co_await QCoro::sleepFor(m_settings.statusCheckDelay);
        co_await _checkMarkmapStatus();
        _scheduleAutoCleanup();
    } catch (...) {
        failure = std::current_exception();
    }
    // Checks that fail at the top come through here as well, so a refused request also closes a
    // map that was already open.
    if (failure) {
        printWarning(u"Markmap 생성 오류: " + errorText(failure));
        co_await _safeCloseWebview();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<QString> MarkmapService::_processTextForMarkmapWithLLM(QString text, QString apiKey,
                                                                   QString modelName)
{
    try {
        // The unsupported-model exception is thrown inside the try too, so a wrong model name
        // costs only the restructuring: the map is then drawn from the original text.
        const std::unique_ptr<llm::ChatModel> model =
            LLMModelService::createChatModel(*m_llmEndpoints, apiKey, modelName, 0.3);
        const QList<llm::ChatMessage> messages{llm::ChatMessage::system(MarkmapPrompts::systemMessage()),
                                               llm::ChatMessage::human(MarkmapPrompts::userMessage(text))};
        const llm::ChatMessage reply = co_await model->invoke(messages);
        const QString answer = reply.content().trimmed();
        const QString markdown = _removeCodeBlocks(answer);
        printLine(u"원본 길이: " + QString::number(answer.size()));
        printLine(u"처리 후 길이: " + QString::number(markdown.size()));
        co_return markdown;
    } catch (...) {
        // A best-effort tidy-up of the text; the map opens from the text as given.
        printWarning(u"LLM 텍스트 전처리 오류: " + errorText(std::current_exception()));
    }
    // The map still opens, with the text as given.
    co_return text;
}

QString MarkmapService::_removeCodeBlocks(const QString &text)
{
    // The tagged pattern has to run before the plain one, which would otherwise take the backticks
    // and leave the word "markdown" behind. The white-space class includes line ends, so blank
    // lines after a fence go with it.
    static const QRegularExpression taggedOpening = multiLine(lineStart + u"```markdown" + space + u"*\\n?");
    static const QRegularExpression opening = multiLine(lineStart + u"```" + space + u"*\\n?");
    static const QRegularExpression closing = multiLine(u"\\n?" + space + u"*```" + space + u"*" + lineEnd);

    QString result = text.trimmed();
    result.remove(taggedOpening);
    result.remove(opening);
    // For "```markdown\n# A\n  ```" the first pattern leaves "# A\n  ```". The plain opening does
    // not match the indented fence, and this one removes it with its line break, giving "# A".
    result.remove(closing);
    return result.trimmed();
}

QString MarkmapService::_generateMarkmapHTML(const QString &markdown) const
{
    return MarkmapPage::html(markdown, m_settings);
}

QCoro::Task<QString> MarkmapService::_createTempHTMLFile(QString html)
{
    try {
        const QString folder = temporaryRoot() + u'/' + m_settings.tempFolderName;
        // The time in milliseconds keeps the names of successive maps apart.
        const QString path =
            folder + u"/markmap_" + QString::number(QDateTime::currentMSecsSinceEpoch()) + u".html";
        // Off the GUI thread: the write syncs the file to a disk that may be slow.
        QCoro::Task<bool> making = runOffThread([folder] { return QDir().mkpath(folder); });
        const bool made = co_await std::move(making);
        // mkpath also succeeds when the folder already exists, so false means that it could not be
        // made.
        if (!made)
            throw AppException(u"Cannot create folder " + folder);
        QCoro::Task<FileWorkResult> saving = saveFileOffThread(path, html.toUtf8());
        const FileWorkResult saved = co_await std::move(saving);
        if (!saved.ok())
            throw AppException(saved.errorString);
        // Remembered only once the save has succeeded; cleanupTempFiles() works from this list
        // alone.
        m_tempFiles.append(path);
        printLine(u"임시 HTML 파일 생성: " + path);
        co_return path;
    } catch (...) {
        printWarning(u"임시 파일 생성 오류: " + errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<> MarkmapService::_checkMarkmapStatus()
{
    // The service's own pointer may be reset or point to a newer window during a wait. This copy
    // follows the one window being checked and becomes null when it is destroyed, hence the test
    // after each answer.
    const QPointer<WebViewWindow> window = m_webview;
    if (!window)
        co_return;
    try {
        const QVariant title = co_await window->evaluateJavaScript(QStringLiteral("document.title"));
        printLine(u"페이지 제목: " + title.toString());
        if (!window)
            co_return;
        const QVariant loaded = co_await window->evaluateJavaScript(
            QStringLiteral("typeof window.markmap?.autoLoader !== 'undefined'"));
        printLine(u"Markmap AutoLoader 로드됨: " + QString::fromLatin1(loaded.toBool() ? "true" : "false"));
        if (!window)
            co_return;
        // Zero is also what an autoloader without an instance list gives, so it does not by itself
        // mean that nothing was drawn.
        const QVariant instances = co_await window->evaluateJavaScript(
            QStringLiteral("window.markmap?.autoLoader?.instances?.length || 0"));
        printLine(u"Markmap 인스턴스 수: " + QString::number(instances.toInt()));
    } catch (...) {
        // A diagnostic for the console only; the map is already shown.
        printWarning(u"상태 확인 오류: " + errorText(std::current_exception()));
    }
}

void MarkmapService::_scheduleAutoCleanup()
{
    m_autoCleanupTimer->stop();
    m_autoCleanupTimer->start(m_settings.autoCloseDelay);
}

QCoro::Task<> MarkmapService::_safeCloseWebview()
{
    if (!m_webview || !m_isWebviewOpen)
        co_return;
    // Cleared before closing and waiting, so a second call in the meantime returns at the check
    // above instead of closing again.
    m_isWebviewOpen = false;
    try {
        m_webview->close();
    } catch (...) {
        // Closing a window that may already be gone; the state is reset below either way.
        printWarning(u"웹뷰 닫기 중 오류: " + errorText(std::current_exception()));
    }
    co_await QCoro::sleepFor(m_settings.closeWait);
    // Run here even if the window reports its own closing, so the state is reset in either case. A
    // second run only schedules another deletion pass over whatever the list holds by then.
    _handleWebviewClosed();
}

void MarkmapService::_handleWebviewClosed()
{
    m_isWebviewOpen = false;
    m_webview = nullptr;
    m_autoCleanupTimer->stop();
    // The flag is tested when the delay is over, not now: if a new map has opened meanwhile, the
    // files stay until that one closes. With the service as context object, the call is dropped if
    // the service is destroyed first.
    QTimer::singleShot(m_settings.deleteDelay, this, [this] {
        if (!m_isWebviewOpen)
            spawn(cleanupTempFiles(), QStringLiteral("임시 파일 삭제 오류: "));
    });
}

QCoro::Task<> MarkmapService::cleanupTempFiles()
{
    // Nothing in the loop suspends, so the list cannot change while it is walked.
    for (const QString &path : std::as_const(m_tempFiles)) {
        if (!QFile::exists(path))
            continue;
        QFile file(path);
        if (file.remove())
            printLine(u"임시 파일 삭제: " + path);
        else
            printWarning(u"임시 파일 삭제 오류: " + file.errorString());
    }
    // Files that could not be removed are forgotten as well, so they are not tried again.
    m_tempFiles.clear();
    // Makes this function a coroutine, although it has nothing to wait for.
    co_return;
}

} // namespace hl

#include "moc_markmap_service.cpp"
