#pragma once

#include <QString>
#include <QTemporaryFile>

// Sends the process's standard output to a temporary file while alive, so a test can read the console
// lines the code under test printed.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Everything printed so far, as UTF-8 text.
    QString text();

private:
    QTemporaryFile m_file;
    int m_savedStdout = -1;
};
