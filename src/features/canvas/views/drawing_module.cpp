// The entry of the drawing module (hearthloom-drawing): the program loads it when the first drawing is
// shown, so that QtWebEngine stays out of every start that shows none.
#include "features/canvas/views/excalidraw_screen_factory.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>

extern "C" Q_DECL_EXPORT hl::DrawingViewFactory *hl_createDrawingViewFactory(const QString *pagePath)
{
    // The engine shares its GL context with the windows that show its pages; nothing needs it earlier.
    QtWebEngineQuick::initialize();
    return new hl::ExcalidrawScreenFactory(*pagePath);
}
