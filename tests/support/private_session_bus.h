#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace hl::test {

// A D-Bus session bus of the test run's own, with an unlocked keyring on it, for the test classes that
// talk D-Bus (HL_USES_SESSION_BUS). It is always a fresh bus, even where the environment names one:
// nothing is activatable on it, so no desktop's notification service answers in place of a test's
// fake, and the keyring is a throw-away one in a temporary folder, never the user's own.
// The shared main starts it before the first test class and stops it at the end of the run. A run of
// classes that all asked for a bus without a keyring (HL_USES_SESSION_BUS_WITHOUT_KEYRING) gets none,
// until one of them starts it.
class PrivateSessionBus
{
public:
    // Starts the bus (and the keyring when `withKeyring`) and points DBUS_SESSION_BUS_ADDRESS at the
    // bus (for this process and the children it starts). A part that does not come up is said on
    // standard error; the tests then fail on the missing service instead of skipping.
    explicit PrivateSessionBus(bool withKeyring = true);
    ~PrivateSessionBus();

    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // The bus of this run, or none.
    static PrivateSessionBus *current();

    // Starts the keyring on the bus, as a user who installs one does; true once it answers there.
    bool startKeyring();

private:
    bool startBus();

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
};

bool registerSessionBusUser(const char *testClass, bool withKeyring = true);
// Whether a test class of that name asked for the bus.
bool usesSessionBus(const QString &testClass);
// Whether a test class of that name asked for a keyring on the bus.
bool usesKeyring(const QString &testClass);

} // namespace hl::test

// Marks a registered test class as one that talks D-Bus: the shared main starts the private bus before
// the first class runs, because Qt connects to the session bus once, on first use, and keeps that.
#define HL_USES_SESSION_BUS(Class)                                                                           \
    static const bool hlUsesSessionBus##Class = ::hl::test::registerSessionBusUser(#Class)

// Marks a registered test class as one that talks D-Bus on a bus where no keyring answers (as on a
// desktop without one); it may start the keyring itself.
#define HL_USES_SESSION_BUS_WITHOUT_KEYRING(Class)                                                           \
    static const bool hlUsesSessionBus##Class = ::hl::test::registerSessionBusUser(#Class, false)
