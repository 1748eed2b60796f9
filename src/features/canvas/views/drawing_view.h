#pragma once

#include "features/canvas/models/canvas_model.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace hl {

// The drawing screen of one canvas as its host sees it. The canvas is shared with the host: the screen
// changes its content in place and hands the same object to the callback, which saves it.
// No meta-object of its own: the module that makes the screens and the program that holds them each
// have this header, and neither would be sure to carry a single copy of it.
class DrawingView : public QWidget
{
public:
    using CanvasUpdated = std::function<void(std::shared_ptr<CanvasModel>)>;

    using QWidget::QWidget;

    // Pulls the scene out of the page into the canvas and hands it to the host; false when nothing was
    // handed over. Never throws.
    virtual QCoro::Task<bool> saveCurrentDiagram() = 0;
    // Stops the page's timers, clears its storage and the view's cache; later saves answer false.
    virtual QCoro::Task<void> fullCleanup() = 0;
};

} // namespace hl
