#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

namespace hl {

// Writes started without anyone awaiting them, counted so that someone can wait until they are done
// (the app does before it quits). Each write names what it stores; the last write of a name decides
// whether that is stored.
class PendingWrites : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Runs `write` in the background; it gives whether what it wrote under `key` is stored now.
    void run(const QString &key, QCoro::Task<bool> write);
    int running() const { return m_running; }
    // Waits until no write runs; true when the last write of every key stored it.
    QCoro::Task<bool> settled();

Q_SIGNALS:
    void writeEnded();

private:
    QCoro::Task<void> track(QString key, QCoro::Task<bool> write);

    int m_running = 0;
    QSet<QString> m_failed;
};

} // namespace hl
