#pragma once

#include <QString>

namespace hl {

// How a separate web-view window is created.
struct WebViewWindowConfig
{
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    QString title;
    int titleBarHeight = 0;
    int titleBarTopPadding = 0;
    // Empty for the web view's default profile folder.
    QString userDataFolder;
    // Whether x, y, width and height are applied as given.
    bool usePositionAndSize = false;
    bool openMaximized = false;
};

} // namespace hl
