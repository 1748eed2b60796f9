// The entry of the drawing module (hearthloom-drawing): the program loads it when the first drawing is
// shown, so that QtWebEngine stays out of every start that shows none.
#include "features/canvas/views/excalidraw_screen_factory.h"

// The program shares its GL contexts before it loads this module (ui/gl_sharing.h), where the web
// engine finds them.
extern "C" Q_DECL_EXPORT hl::DrawingViewFactory *hl_createDrawingViewFactory(const QString *pagePath)
{
    return new hl::ExcalidrawScreenFactory(*pagePath);
}
