/*
 * Asks for a secret and reads it from standard input, choosing by isatty between one line typed
 * with echo off and the whole of a pipe. The prompt and the closing line break go to standard
 * error, so standard output carries neither.
 */
#include "admin/secret_input.h"

#include <QFile>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace hl::localbackend {

namespace {

// Puts the terminal's echo back however the read ends.
class EchoOff
{
public:
    EchoOff()
    {
        m_active = tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (!m_active)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        // Without a successful tcgetattr, m_saved is still all zeroes and must not be written to
        // the terminal.
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

} // namespace

QString readSecret(const QString &prompt)
{
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QByteArray text;
    if (isatty(STDIN_FILENO)) {
        const QByteArray ask = prompt.toUtf8();
        std::fwrite(ask.constData(), 1, size_t(ask.size()), stderr);
        std::fflush(stderr);
        {
            // The inner block ends with the read, so echo is back on before anything else happens.
            EchoOff quiet;
            text = input.readLine();
        }
        std::fputc('\n', stderr);
    } else {
        text = input.readAll();
    }
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return QString::fromUtf8(text);
}

} // namespace hl::localbackend
