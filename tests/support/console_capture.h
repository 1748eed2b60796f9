#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace hl::test {

// Redirects the process's standard output (where the console lines go) into a temporary file while it
// lives, so a test can read exactly what was printed.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();

    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // What the product printed so far, one entry a line, without the test framework's own message
    // lines (a Qt warning while capturing lands in the same stream); the capture goes on.
    QStringList lines();
    // Ends the capture, so that a failed comparison after it is seen on the console again, and gives
    // everything written during it, as it was written.
    QString text();

private:
    void restore();

    QTemporaryFile m_file;
    int m_savedStdout = -1;
};

} // namespace hl::test
