/*
 * Points the standard output descriptor at a temporary file and later back at a saved duplicate.
 * lines() reads the file while the redirection lasts; text() and the destructor end it.
 */
#include "support/console_capture.h"

#include <QRegularExpression>

#include <cstdio>
#include <unistd.h>

namespace hl::test {

ConsoleCapture::ConsoleCapture()
{
    if (!m_file.open())
        return;
    // Text buffered before the capture has to reach the real output, not the file.
    std::fflush(stdout);
    m_savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
}

ConsoleCapture::~ConsoleCapture()
{
    restore();
}

QStringList ConsoleCapture::lines()
{
    std::fflush(stdout);
    QFile reader(m_file.fileName());
    if (!reader.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(reader.readAll());
    // Without this, "a\nb\n" would split into three entries, the last one empty.
    if (text.endsWith(u'\n'))
        text.chop(1);
    static const QRegularExpression frameworkLine(QStringLiteral("^Q(WARN|DEBUG|INFO|SYSTEM|CRITICAL) +: "));
    QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    lines.removeIf([](const QString &line) { return frameworkLine.match(line).hasMatch(); });
    return lines;
}

QString ConsoleCapture::text()
{
    restore();
    QFile reader(m_file.fileName());
    return reader.open(QIODevice::ReadOnly) ? QString::fromUtf8(reader.readAll()) : QString();
}

void ConsoleCapture::restore()
{
    if (m_savedStdout < 0)
        return;
    std::fflush(stdout);
    ::dup2(m_savedStdout, STDOUT_FILENO);
    ::close(m_savedStdout);
    // Makes a second call do nothing, as when the destructor follows text().
    m_savedStdout = -1;
}

} // namespace hl::test
