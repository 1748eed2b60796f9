#pragma once

namespace hl {
class ProviderContainer;
}

namespace hl::test {

// The provider container of this test executable, standing in for the one the app makes at start-up:
// made on first use. Pages under test are built with it, and windows started by a test get it.
ProviderContainer &providers();

// Lets the tasks started with hl::spawn end (a few seconds at most; a task that never ends is given up
// on once, not awaited again by every later call).
void letSpawnedTasksEnd();

// Drops the container with everything built in it (windows using it must be gone), once the tasks
// started with hl::spawn have ended; the next use of providers() makes a fresh one.
void resetProviders();

} // namespace hl::test
