#pragma once

#include "features/canvas/views/drawing_view_factory.h"

#include <QString>

namespace hl {

// Makes the real drawing screens, serving the page file it was given.
class ExcalidrawScreenFactory : public DrawingViewFactory
{
public:
    explicit ExcalidrawScreenFactory(QString pagePath);

    bool isAvailable() const override;
    DrawingView *create(std::shared_ptr<CanvasModel> canvas, DrawingView::CanvasUpdated onCanvasUpdated,
                        QWidget *parent) override;

private:
    QString m_pagePath;
};

} // namespace hl
