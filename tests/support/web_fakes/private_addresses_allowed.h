#pragma once

#include <QByteArray>

namespace hl::test {

// Lets page fetches reach this computer's addresses, where the web fakes serve, for as long as it
// lives (or, given false, makes sure they do not, whatever the machine's setting); the setting is put
// back as it was afterwards. Hold one in every test that fetches from a fake.
class PrivateAddressesAllowed
{
public:
    explicit PrivateAddressesAllowed(bool allowed = true);
    ~PrivateAddressesAllowed();
    PrivateAddressesAllowed(const PrivateAddressesAllowed &) = delete;
    PrivateAddressesAllowed &operator=(const PrivateAddressesAllowed &) = delete;

private:
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace hl::test
