#include "base/state/provider_container.h"
#include "features/ai/services/markmap_service.h"
#include "features/ai/views/markmap_window.h"
#include "features/ai/views/markmap_window_factory.h"
#include "features/ai/views/markmap_window_handle.h"
#include "llm/providers/llm_endpoints.h"
#include "support/async_wait.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using hl::MarkmapService;

namespace {

using namespace std::chrono_literals;

hl::MarkmapWindow *shownMarkmapWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<hl::MarkmapWindow *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

QVariant evaluate(hl::MarkmapWindow *window, const QString &expression)
{
    return hl::test::waitFor(window->findChild<hl::MarkmapWindowHandle *>()->evaluateJavaScript(expression));
}

// The map fits itself to the window with a short animation; when it ends, the drawing's centre is the
// picture's centre.
const QString mapIsCentredScript = QStringLiteral(R"js(
function mapIsCentred() {
  var svg = document.querySelector('.markmap > svg');
  var map = svg && svg.querySelector('g');
  if (!map)
    return false;
  var frame = svg.getBoundingClientRect();
  var drawing = map.getBoundingClientRect();
  return drawing.width > 0 &&
    Math.abs((drawing.left + drawing.right) - (frame.left + frame.right)) < 4 &&
    Math.abs((drawing.top + drawing.bottom) - (frame.top + frame.bottom)) < 4;
})js");

} // namespace

// The real window: a web page rendering the map with the bundled scripts, offscreen.
class MarkmapWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rendersTheMapAndRemovesItsFileAfterClosing()
    {
        QTemporaryDir temp;
        qputenv("TEMP", QFile::encodeName(temp.path()));
        hl::test::FakeOpenAIServer server;
        server.setExpectedKey(QStringLiteral("sk-test"));
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, server.baseUrl());
        server.setScript(hl::test::ChatScript().text(
            QStringLiteral("# 제목\n## </script><script>window.hacked = 1</script>\n- <img src=x "
                           "onerror=\"window.hacked = 2\">"
                           "\n- `코드` \u2028 끝")));

        MarkmapService &service = *hl::test::providers().read(hl::markmapServiceProvider);
        service.setWebViewFactory(std::make_unique<hl::MarkmapWindowFactory>());
        hl::MarkmapSettings settings;
        settings.statusCheckDelay = 100ms;
        settings.closeWait = 10ms;
        settings.deleteDelay = 100ms;
        service.setSettings(settings);

        hl::test::waitFor(service.openMarkmap(QStringLiteral("원문"), QStringLiteral("sk-test"),
                                              QStringLiteral("OpenAI-4.1")),
                          30000);
        hl::MarkmapWindow *window = shownMarkmapWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("🧠 AI Response Markmap - Markmap"));
        QCOMPARE(service.tempFiles().size(), 1);
        const QString path = service.tempFiles().first();

        // The page reports the map drawn: the bundled scripts loaded from the app, no network.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(window, QStringLiteral("renderedMarkmapCount()")).toInt() > 0,
                                 20000);
        QCOMPARE(evaluate(window, QStringLiteral("document.title")).toString(),
                 QStringLiteral("Markmap - 마인드맵"));
        QVERIFY(evaluate(window, QStringLiteral("navigator.userAgent"))
                    .toString()
                    .endsWith(u" MarkmapViewer/2.0.0"));
        QVERIFY(
            evaluate(window, QStringLiteral("document.querySelectorAll('.markmap-node').length")).toInt() >=
            3);
        // None of the hostile markup ran: the script and the handler stayed inert.
        QCOMPARE(evaluate(window, QStringLiteral("typeof window.hacked")).toString(),
                 QStringLiteral("undefined"));
        // A picture of the drawn map beside the test output, for a person to look at, once the map has
        // glided to its place in the middle of the window.
        evaluate(window, mapIsCentredScript);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(window, QStringLiteral("mapIsCentred()")).toBool(), 10000);
        const QString problem = hl::test::checkedScreenshot(*window, QStringLiteral("markmap_window.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        window->close();
        QVERIFY(!service.isWebviewOpen());
        QTRY_VERIFY(!QFile::exists(path));
        QVERIFY(service.tempFiles().isEmpty());
        QTRY_VERIFY(!shownMarkmapWindow());

        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
        qunsetenv("TEMP");
    }
};

HL_REGISTER_TEST(MarkmapWindowTest);
#include "tst_markmap_window.moc"
