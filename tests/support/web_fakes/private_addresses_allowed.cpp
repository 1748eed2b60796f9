/*
 * Sets an environment variable to "1" or "0" on construction and puts the earlier state back on
 * destruction, so nested objects must end in reverse order.
 */
#include "support/web_fakes/private_addresses_allowed.h"

#include "web/net/private_addresses.h"

namespace hl::test {

namespace {

QByteArray variableName()
{
    return web::PrivateAddresses::allowVariable.toLatin1();
}

} // namespace

// qgetenv() gives an empty array for both unset and empty, hence the separate flag.
PrivateAddressesAllowed::PrivateAddressesAllowed(bool allowed)
    : m_wasSet(qEnvironmentVariableIsSet(variableName().constData()))
    , m_previous(qgetenv(variableName().constData()))
{
    qputenv(variableName().constData(), allowed ? "1" : "0");
}

PrivateAddressesAllowed::~PrivateAddressesAllowed()
{
    if (m_wasSet)
        qputenv(variableName().constData(), m_previous);
    else
        qunsetenv(variableName().constData());
}

} // namespace hl::test
