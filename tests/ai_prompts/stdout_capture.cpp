/*
 * Points descriptor 1 at a temporary file and later back, flushing stdio before each switch so
 * buffered text lands on the side where it was printed.
 */
#include "stdout_capture.h"

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    if (!m_file.open())
        return;
    std::fflush(stdout);
    m_savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    if (m_savedStdout < 0)
        return;
    std::fflush(stdout);
    ::dup2(m_savedStdout, STDOUT_FILENO);
    ::close(m_savedStdout);
}

QString StdoutCapture::text()
{
    std::fflush(stdout);
    m_file.seek(0);
    return QString::fromUtf8(m_file.readAll());
}
