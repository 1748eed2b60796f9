/*
 * Swaps the TZ variable and calls tzset() after each change, so that the C library takes up the
 * new zone.
 */
#include "local_zone.h"

#include <QtGlobal>

#include <ctime>

LocalZone::LocalZone(const QByteArray &zone)
    : m_previous(qgetenv("TZ")), m_hadPrevious(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

LocalZone::~LocalZone()
{
    if (m_hadPrevious)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}
