#include "ui/gl_sharing.h"

#include "base/log/console.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own setter of the context QOpenGLContext::globalShareContext() answers, which Qt calls itself
// for an application made with Qt::AA_ShareOpenGLContexts; it has no public declaration.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace hl {

namespace {

// After the web engine's own clean-up, which was registered later and so runs first.
void dropSharedContext()
{
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

} // namespace

void shareGlContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Shared even where no GL context can be made, as Qt shares it at start-up: the web engine asks the
    // shared context for its format before it looks whether it is valid, and an invalid one tells it to
    // draw its pages in software.
    const bool made = context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(dropSharedContext);
    if (made)
        return;
    // Without GL, Qt Quick, which shows the pages in the web views, still picks GL on a platform that
    // could have it (X11), fails to make it and ends the program at the first page. Its software
    // renderer is asked for through the variable Qt Quick reads when the first view is made; a renderer
    // the user chose there stays.
    printWarning(QStringLiteral("No GL context can be made: web pages are drawn in software"));
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

} // namespace hl
