/*
 * Builds drawing screens around a stored page path, and refuses with an AppException unless the
 * process runs a QApplication, since widgets cannot exist under a plain core application.
 */
#include "features/canvas/views/excalidraw_screen_factory.h"

#include "base/error/app_exception.h"
#include "features/canvas/views/excalidraw_screen.h"

#include <QApplication>

namespace hl {

ExcalidrawScreenFactory::ExcalidrawScreenFactory(QString pagePath) : m_pagePath(std::move(pagePath))
{
}

bool ExcalidrawScreenFactory::isAvailable() const
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

DrawingView *ExcalidrawScreenFactory::create(std::shared_ptr<CanvasModel> canvas,
                                             DrawingView::CanvasUpdated onCanvasUpdated, QWidget *parent)
{
    if (!isAvailable())
        throw AppException(QStringLiteral("웹뷰를 사용할 수 없습니다."));
    ExcalidrawScreen::Options options;
    // The other options stay empty, which selects the per-user profile folder and the folder
    // dialog.
    options.pagePath = m_pagePath;
    return new ExcalidrawScreen(std::move(canvas), std::move(onCanvasUpdated), options, parent);
}

} // namespace hl
