#include "app/web_view_module.h"
#include "base/error/app_exception.h"
#include "support/async_wait.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {

QVariant evaluate(hl::WebViewWindow *window, const QString &expression)
{
    try {
        return hl::test::waitFor(window->evaluateJavaScript(expression), 5000);
    } catch (...) {
        // Not loaded yet.
        return {};
    }
}

// The page's web view: the module's own widget, found by its class, as this test does not link the
// web engine.
QWidget *shownWebView()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->inherits("QWebEngineView") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

// The web views come from a module loaded on first use; its references to the rest of the product are
// resolved against the program that loads it, as this test binary exports its symbols like the app.
class WebViewModuleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Run offscreen, where no GL context can be made: the page is drawn all the same, in software.
    void loadedModuleShowsAPage()
    {
        hl::WebViewModule module(QStringLiteral(HL_WEB_VIEW_MODULE_PATH));
        QVERIFY(module.isAvailable());

        QPointer<hl::WebViewWindow> window =
            module.createWindow({.width = 400, .height = 300, .title = QStringLiteral("모듈")});
        QVERIFY(window);
        window->launch(QUrl(QStringLiteral("data:text/html;charset=utf-8,<title>loaded</title>"
                                           "<body style=\"background:%2300a0f0\"><p>페이지</p></body>")));

        QTRY_COMPARE_WITH_TIMEOUT(evaluate(window, QStringLiteral("document.title")).toString(),
                                  QStringLiteral("loaded"), 30000);
        QWidget *view = shownWebView();
        QVERIFY(view);
        const int area = view->width() * view->height();
        QTRY_VERIFY_WITH_TIMEOUT(hl::test::pixelsPaintedIn(*view, QColor(0x00, 0xa0, 0xf0)) > area / 2,
                                 10000);
        window->close();
        QTRY_VERIFY(!window);
    }

    void missingModuleIsUnavailable()
    {
        hl::WebViewModule module(QStringLiteral("/nonexistent/hearthloom-webview.so"));
        QVERIFY(!module.isAvailable());
        QVERIFY_THROWS_EXCEPTION(hl::AppException, module.createWindow({}));
    }
};

HL_REGISTER_TEST(WebViewModuleTest);
#include "tst_web_view_module.moc"
