#pragma once

#include "features/canvas/views/drawing_view.h"

#include <memory>

class QWidget;

namespace hl {

// Makes drawing screens. The real ones live in the module hearthloom-drawing (QtWebEngine), loaded
// when the first one is made.
class DrawingViewFactory
{
public:
    virtual ~DrawingViewFactory() = default;

    virtual bool isAvailable() const = 0;
    // Throws AppException when no screen can be made here.
    virtual DrawingView *create(std::shared_ptr<CanvasModel> canvas,
                                DrawingView::CanvasUpdated onCanvasUpdated, QWidget *parent) = 0;
};

} // namespace hl
