// The entry of the web-view module (hearthloom-webview): the program loads it when the first web page
// is to be shown, so that QtWebEngine and what it brings (Qt Quick, a GL context, the browser
// engine) stay out of every start that shows none.
#include "features/ai/views/markmap_window_factory.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>

extern "C" Q_DECL_EXPORT hl::WebViewWindowFactory *hl_createWebViewWindowFactory()
{
    // The engine shares its GL context with the windows that show its pages. Made here rather than
    // before the application, this is the first moment anything needs it.
    QtWebEngineQuick::initialize();
    return new hl::MarkmapWindowFactory;
}
