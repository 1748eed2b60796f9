#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <QCoroTask>

namespace hl {

// A separate desktop window showing one web page, as the services see it. The window owns this
// handle: a QPointer to it turns null once the window is gone.
class WebViewWindow : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Appended to the browser's user agent of this window only.
    virtual void setUserAgentApplicationName(const QString &name) = 0;
    virtual void launch(const QUrl &url) = 0;
    // The value of a JavaScript expression in the shown page; throws AppException when the page cannot
    // answer.
    virtual QCoro::Task<QVariant> evaluateJavaScript(QString expression) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    // The window was closed, by the user or by close().
    void closed();
};

} // namespace hl
