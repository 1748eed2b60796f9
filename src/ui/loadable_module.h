#pragma once

#include <QFunctionPointer>
#include <QLibrary>
#include <QString>

namespace hl {

// A shared library of screens loaded when the first one is asked for: linked into the program,
// QtWebEngine would load its libraries and make a GL context at every start, though most runs never
// show a web page.
class LoadableModule
{
public:
    // What the module's screens draw with: a web engine looks for the GL context it shares as soon as
    // it is loaded, so a module holding one needs that sharing set up first.
    enum class Drawing { Widgets, WebEngine };

    // `unavailableText` is what the user reads when the module cannot serve: it names what is missing.
    LoadableModule(QString path, QString unavailableText, Drawing drawing = Drawing::Widgets);

    // The module file `fileName` beside the program, else in `installDir` (relative to the program's
    // folder), where an installed program keeps it.
    static QString locate(const QString &fileName, const QString &installDir);

    const QString &path() const { return m_path; }

    // Web views need the widget application (a console-only process has none) and the module file.
    bool isAvailable() const;

    // Loads the module and resolves its entry `symbol`; when either fails, logs why under `what` and
    // throws the module's unavailable text.
    QFunctionPointer entry(const char *symbol, const QString &what);

private:
    QString m_path;
    QString m_unavailableText;
    Drawing m_drawing;
    QLibrary m_library;
};

} // namespace hl
