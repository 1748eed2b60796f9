#include "base/log/console_output.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace hl {

namespace {

// Where messages of other categories go while a ConsoleOutput is in place.
std::atomic<QtMessageHandler> forwardTo = nullptr;

bool isProductArea(const char *category)
{
    return category && (std::strcmp(category, "hl") == 0 || std::strncmp(category, "hl.", 3) == 0);
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg || !isProductArea(context.category)) {
        forwardTo.load()(type, context, message);
        return;
    }
    // One write for the whole line, so lines from several threads never interleave.
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

ConsoleOutput::ConsoleOutput() : m_outerForward(forwardTo)
{
    m_replaced = qInstallMessageHandler(handleMessage);
    forwardTo = m_replaced;
}

ConsoleOutput::~ConsoleOutput()
{
    qInstallMessageHandler(m_replaced);
    forwardTo = m_outerForward;
}

} // namespace hl
