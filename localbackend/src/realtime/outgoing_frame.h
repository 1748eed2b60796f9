#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace hl::localbackend {

// A finished text frame for one realtime session, built off the event loop.
struct OutgoingFrame
{
    quint64 sessionId = 0;
    QString text;
};

} // namespace hl::localbackend

Q_DECLARE_METATYPE(hl::localbackend::OutgoingFrame)
