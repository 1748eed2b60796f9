#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

// Lets a test decide when an awaited operation (an exit hook) finishes.
class Gate : public QObject
{
    Q_OBJECT
public:
    QCoro::Task<void> pass();
    void open();

Q_SIGNALS:
    void opened();
};
