#pragma once

#include <QObject>

namespace hl {

// Deleter for QObjects that the container lets go of while they may still be on the call stack (a
// notifier whose own signal led to its release): the event loop deletes them once that call returns.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace hl
