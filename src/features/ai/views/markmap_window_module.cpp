// The entry of the web-view module (hearthloom-webview): the program loads it when the first web page
// is to be shown, so that QtWebEngine and what it brings (Qt Quick, a GL context, the browser
// engine) stay out of every start that shows none.
#include "features/ai/views/markmap_window_factory.h"

// The program shares its GL contexts before it loads this module (ui/gl_sharing.h), where the web
// engine finds them.
extern "C" Q_DECL_EXPORT hl::WebViewWindowFactory *hl_createWebViewWindowFactory()
{
    return new hl::MarkmapWindowFactory;
}
