#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

namespace hl {

// The object the page reaches over the web channel. A call is passed on only when it carries the token
// of this screen's page script; anything else (a frame of another site, a stale page) is dropped.
class DrawingBridge : public QObject
{
    Q_OBJECT
public:
    DrawingBridge(QString token, QObject *parent);

    Q_INVOKABLE void call(const QString &token, const QString &name, const QString &arguments, int id);

Q_SIGNALS:
    void called(const QString &name, const QJsonArray &arguments, int id);

private:
    QString m_token;
};

} // namespace hl
