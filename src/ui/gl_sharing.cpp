#include "ui/gl_sharing.h"

#include <QCoreApplication>
#include <QOpenGLContext>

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
    // Where no GL context can be made, the web engine draws in software and shares nothing.
    if (!context->create()) {
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(dropSharedContext);
}

} // namespace hl
