#pragma once

#include "base/state/provider.h"
#include "features/canvas/views/drawing_view_factory.h"

#include <QLibrary>
#include <QString>

#include <memory>

namespace hl {

// The drawing screens of the module hearthloom-drawing, which is loaded when the first screen is made:
// linked into the program, QtWebEngine would load its libraries and a GL context at every start. The
// module and its page (drawing/index.html beside it) are looked for beside the program, then in the
// program's library folder.
class DrawingViewModule : public DrawingViewFactory
{
public:
    explicit DrawingViewModule(QString path = modulePath());
    ~DrawingViewModule() override;

    bool isAvailable() const override;
    DrawingView *create(std::shared_ptr<CanvasModel> canvas, DrawingView::CanvasUpdated onCanvasUpdated,
                        QWidget *parent) override;

    static QString modulePath();

private:
    DrawingViewFactory &factory();

    QString m_path;
    QLibrary m_library;
    std::unique_ptr<DrawingViewFactory> m_factory;
};

// The module's factory; a test or a window scope may override it.
extern const Provider<std::shared_ptr<DrawingViewFactory>> drawingViewFactoryProvider;

} // namespace hl
