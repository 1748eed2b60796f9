/*
 * Collects warnings through a process-wide Qt message handler, a plain function that finds the one
 * live object by a file-level pointer.
 */
#include "support/logged_warnings.h"

#include <QByteArrayView>

namespace hl::test {

namespace {

LoggedWarnings *listening = nullptr;

} // namespace

LoggedWarnings::LoggedWarnings()
{
    // A second object at the same time would take over the pointer and clear it on its end,
    // leaving the first deaf.
    Q_ASSERT(!listening);
    listening = this;
    m_previous = qInstallMessageHandler(&LoggedWarnings::handle);
}

LoggedWarnings::~LoggedWarnings()
{
    qInstallMessageHandler(m_previous);
    listening = nullptr;
}

void LoggedWarnings::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!listening)
        return;
    // A null category becomes an empty name, which fails the prefix test below.
    const QByteArrayView area(context.category ? context.category : "");
    if (type == QtWarningMsg && area.startsWith("hl."))
        listening->m_lines.append(QString::fromLatin1(area) + u' ' + message);
    if (listening->m_previous)
        listening->m_previous(type, context, message);
}

} // namespace hl::test
