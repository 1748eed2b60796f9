#include "features/canvas/views/drawing_view_module.h"

#include <QDir>
#include <QFileInfo>

namespace hl {

namespace {

const QString moduleFileName = QStringLiteral("hearthloom-drawing.so");
// The module's entry: the factory of its screens, given the page file to serve.
using CreateFactory = DrawingViewFactory *(*)(const QString *pagePath);

} // namespace

const Provider<std::shared_ptr<DrawingViewFactory>> drawingViewFactoryProvider{
    [](Ref &) -> std::shared_ptr<DrawingViewFactory> {
        return std::make_shared<DrawingViewModule>();
    }};

DrawingViewModule::DrawingViewModule(QString path)
    : m_module(std::move(path), QStringLiteral("웹뷰를 사용할 수 없습니다."),
               LoadableModule::Drawing::WebEngine)
{
}

// The module stays loaded to the end: the screens it made may outlive this factory.
DrawingViewModule::~DrawingViewModule() = default;

QString DrawingViewModule::modulePath()
{
    return LoadableModule::locate(moduleFileName, QStringLiteral(HL_DRAWING_MODULE_DIR));
}

bool DrawingViewModule::isAvailable() const
{
    return m_module.isAvailable();
}

DrawingView *DrawingViewModule::create(std::shared_ptr<CanvasModel> canvas,
                                       DrawingView::CanvasUpdated onCanvasUpdated, QWidget *parent)
{
    return factory().create(std::move(canvas), std::move(onCanvasUpdated), parent);
}

DrawingViewFactory &DrawingViewModule::factory()
{
    if (!m_factory) {
        const auto create = reinterpret_cast<CreateFactory>(
            m_module.entry("hl_createDrawingViewFactory", QStringLiteral("drawing")));
        const QString pagePath =
            QFileInfo(m_module.path()).dir().filePath(QStringLiteral("drawing/index.html"));
        m_factory.reset(create(&pagePath));
    }
    return *m_factory;
}

} // namespace hl
