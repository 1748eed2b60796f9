#include "features/canvas/views/drawing_view_module.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"

#include <QApplication>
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

DrawingViewModule::DrawingViewModule(QString path) : m_path(std::move(path))
{
}

// The module stays loaded to the end: the screens it made may outlive this factory.
DrawingViewModule::~DrawingViewModule() = default;

QString DrawingViewModule::modulePath()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString beside = programFolder.filePath(moduleFileName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(programFolder.filePath(QStringLiteral(HL_DRAWING_MODULE_DIR))).filePath(moduleFileName);
}

bool DrawingViewModule::isAvailable() const
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr &&
           (m_factory || QFileInfo::exists(m_path));
}

DrawingView *DrawingViewModule::create(std::shared_ptr<CanvasModel> canvas,
                                       DrawingView::CanvasUpdated onCanvasUpdated, QWidget *parent)
{
    return factory().create(std::move(canvas), std::move(onCanvasUpdated), parent);
}

DrawingViewFactory &DrawingViewModule::factory()
{
    if (m_factory)
        return *m_factory;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("웹뷰를 사용할 수 없습니다."));
    m_library.setFileName(m_path);
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto create = reinterpret_cast<CreateFactory>(m_library.resolve("hl_createDrawingViewFactory"));
    if (!create) {
        printLine(QStringLiteral("The drawing module could not be loaded: ") + m_library.errorString());
        throw AppException(QStringLiteral("웹뷰를 사용할 수 없습니다."));
    }
    const QString pagePath = QFileInfo(m_path).dir().filePath(QStringLiteral("drawing/index.html"));
    m_factory.reset(create(&pagePath));
    return *m_factory;
}

} // namespace hl
