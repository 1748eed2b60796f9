#include "ui/loadable_module.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "ui/gl_sharing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace hl {

namespace {

bool hasWidgetApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

LoadableModule::LoadableModule(QString path, QString unavailableText, Drawing drawing)
    : m_path(std::move(path)), m_unavailableText(std::move(unavailableText)), m_drawing(drawing)
{
}

QString LoadableModule::locate(const QString &fileName, const QString &installDir)
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString beside = programFolder.filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(programFolder.filePath(installDir)).filePath(fileName);
}

bool LoadableModule::isAvailable() const
{
    return hasWidgetApplication() && (m_library.isLoaded() || QFileInfo::exists(m_path));
}

QFunctionPointer LoadableModule::entry(const char *symbol, const QString &what)
{
    if (!hasWidgetApplication())
        throw AppException(m_unavailableText);
    if (m_drawing == Drawing::WebEngine)
        shareGlContexts();
    m_library.setFileName(m_path);
    // Every reference bound on loading: one the program cannot satisfy fails here, with its name in
    // the error, instead of ending the program when a page first calls it.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const QFunctionPointer resolved = m_library.resolve(symbol);
    if (!resolved) {
        printWarning(u"The " + what + u" module could not be loaded: " + m_library.errorString());
        throw AppException(m_unavailableText);
    }
    return resolved;
}

} // namespace hl
