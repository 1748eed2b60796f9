#pragma once

#include "base/state/provider.h"
#include "features/canvas/views/drawing_view_factory.h"
#include "ui/loadable_module.h"

#include <QString>

#include <memory>

namespace hl {

// The drawing screens of the module hearthloom-drawing, loaded when the first screen is made; its page
// is drawing/index.html beside the module.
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

    LoadableModule m_module;
    std::unique_ptr<DrawingViewFactory> m_factory;
};

// The module's factory; a test or a window scope may override it.
extern const Provider<std::shared_ptr<DrawingViewFactory>> drawingViewFactoryProvider;

} // namespace hl
