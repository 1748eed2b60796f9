#pragma once

class QString;

namespace hl {
class VirtualEnvironmentManager;
}

namespace hl::test {

// A manager whose environment lives in a temporary folder made once for this test program, so
// the classes that only need a working environment pay for one `python -m venv`; and that one is a
// copy of an environment made once per build folder, which the test areas share.
VirtualEnvironmentManager &sharedEnvironmentManager();

// Gives a manager over `baseFolder` an environment of its own to find there, copied from the shared
// one: for a page that removes its environment when it goes, a copy costs a fraction of a second
// where `python -m venv` costs several. False when the copy failed (the manager then makes one).
bool copySharedEnvironmentInto(const QString &baseFolder);

// Writes at `path` an interpreter for a manager to make environments from, as the user would set
// one: `-m venv DIR` fills DIR with a copy of the shared environment (what venv would write, in a
// fraction of the time, the folder's marker kept), anything else runs python3. For tests of how
// environments are made, found and left alone, which need no venv run of their own each.
bool writeCopyingPython(const QString &path);

// Puts a program that ends at once, without a word, where `path` is (an environment's interpreter,
// say): a child started from there never gets ready. False when it cannot be written.
bool replaceWithFailingProgram(const QString &path);

// How long a test waits for an environment to be made on a loaded machine.
constexpr int environmentWaitMs = 300000;

} // namespace hl::test
