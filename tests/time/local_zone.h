#pragma once

#include <QByteArray>

// Sets the process's local time zone for the life of the object and restores the previous one, so
// expected texts do not depend on the machine's zone.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray &zone);
    ~LocalZone();
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};
