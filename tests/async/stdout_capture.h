#pragma once

#include <QString>
#include <QTemporaryFile>

// Redirects the process's standard output into a temporary file while it lives, so a test can read
// exactly what the console got.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();

    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture (if not ended yet) and gives everything written during it.
    QString text();

private:
    void restore();

    QTemporaryFile m_file;
    int m_savedStdout = -1;
};
