#pragma once

#include <QCoroTask>
#include <QObject>

namespace hl {

// Lets a coroutine sleep until a provider's watcher fires: the watcher calls notify(), the coroutine
// awaits nextChange() and resumes from the event loop.
class ChangeWaiter : public QObject
{
    Q_OBJECT
public:
    ChangeWaiter();
    ~ChangeWaiter() override;

    void notify();
    QCoro::Task<void> nextChange();

Q_SIGNALS:
    void changed();
};

} // namespace hl
