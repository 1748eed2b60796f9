#include "features/ai/views/markmap_window_factory.h"

#include "base/error/app_exception.h"
#include "features/ai/views/markmap_window.h"
#include "features/ai/views/markmap_window_handle.h"

#include <QApplication>

namespace hl {

bool MarkmapWindowFactory::isAvailable() const
{
    // Web views need the widget application; a console-only process has none.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

WebViewWindow *MarkmapWindowFactory::createWindow(const WebViewWindowConfig &config)
{
    if (!isAvailable())
        throw AppException(QStringLiteral("웹뷰를 사용할 수 없습니다."));
    // A top-level window without a parent: it deletes itself when closed, and the handle with it.
    auto *window = new MarkmapWindow(config);
    return new MarkmapWindowHandle(window);
}

} // namespace hl
