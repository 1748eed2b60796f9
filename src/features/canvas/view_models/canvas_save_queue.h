#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

namespace hl {

// Lets one save of a canvas run at a time: a save waits until the one before it (of the same canvas)
// has ended. Saves of different canvases do not wait for each other.
class CanvasSaveQueue : public QObject
{
    Q_OBJECT
public:
    QCoro::Task<void> acquire(QString key);
    void release(const QString &key);

Q_SIGNALS:
    void released(const QString &key);

private:
    QSet<QString> m_busy;
};

} // namespace hl
